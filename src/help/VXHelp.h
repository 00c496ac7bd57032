#pragma once

#include <QtCore/qglobal.h>

#if defined(VXHELP_LIBRARY)
#define VXHELP_EXPORT Q_DECL_EXPORT
#else
#define VXHELP_EXPORT Q_DECL_IMPORT
#endif

namespace quillbox {

/// Hands help requests to the help viewer, a separate program.
class VXHELP_EXPORT VXHelp
{
public:
    VXHelp();
    ~VXHelp();
    VXHelp(const VXHelp &) = delete;
    VXHelp &operator=(const VXHelp &) = delete;

    /// Tells the viewer to quit when this program quits.
    void terminate();
};

} // namespace quillbox
