/*
 * Exports the help library's symbols when building it, imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(VXHELP_LIBRARY)
#define VXHELP_EXPORT Q_DECL_EXPORT
#else
#define VXHELP_EXPORT Q_DECL_IMPORT
#endif
