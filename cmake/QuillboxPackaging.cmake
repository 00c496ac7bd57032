# `cpack -G DEB` in the build folder: a Debian package of what
# `cmake --install` puts, under /usr, its library dependencies found by
# dpkg-shlibdeps.
set(maintainer "Quillbox developers")
if(QUILLBOX_SUPPORT_ADDRESS)
  string(APPEND maintainer " <${QUILLBOX_SUPPORT_ADDRESS}>")
endif()
set(QUILLBOX_PACKAGE_MAINTAINER "${maintainer}" CACHE STRING "The maintainer named in the Debian package")
if(QUILLBOX_PACKAGE_MAINTAINER STREQUAL "Quillbox developers <support@example.org>")
  # The former placeholder address reaches nobody.
  set(QUILLBOX_PACKAGE_MAINTAINER "${maintainer}" CACHE STRING "The maintainer named in the Debian package" FORCE)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillbox)
set(CPACK_PACKAGE_VENDOR "Quillbox developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "clipboard history manager for the X11 desktop")
set(CPACK_PACKAGE_DESCRIPTION
  "Quillbox saves every clipboard with all its formats into named clipboard sets on disk and pastes any saved clipboard back into the application in front, from a floating grid called up by a global hotkey, from the tray menu or from a search dialog. A command line lets scripts and window-manager key bindings list, add, read and paste clipboards.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILLBOX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The help launcher library is the package's own: dpkg-shlibdeps finds it in
# the build tree and asks for no other package for it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/src/help")
include(CPack)
