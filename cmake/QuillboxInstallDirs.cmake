# Where `cmake --install` puts things: the usual places (GNUInstallDirs), the
# help launcher library in a private folder, and paths the installed
# programs find each other by, relative to their own folder so that any
# --prefix given at install time works.
include(GNUInstallDirs)

set(QUILLBOX_INSTALL_PRIVATE_LIBDIR "${CMAKE_INSTALL_LIBDIR}/quillbox")
file(RELATIVE_PATH QUILLBOX_PRIVATE_LIBDIR_FROM_BINDIR
  "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}/quillbox")
file(RELATIVE_PATH QUILLBOX_SHARE_FROM_BINDIR
  "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/quillbox")
set(CMAKE_INSTALL_RPATH "$ORIGIN/${QUILLBOX_PRIVATE_LIBDIR_FROM_BINDIR}")
