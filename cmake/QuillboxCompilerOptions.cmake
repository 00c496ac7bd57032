# Warnings and sanitizers shared by every target of the project.
add_library(quillbox_compiler_options INTERFACE)
target_compile_options(quillbox_compiler_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wconversion -Wsign-conversion
  -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
if(QUILLBOX_WERROR)
  target_compile_options(quillbox_compiler_options INTERFACE -Werror)
endif()
target_compile_definitions(quillbox_compiler_options INTERFACE
  QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_USE_QSTRINGBUILDER QT_NO_FOREACH QUILLBOX_VERSION="${PROJECT_VERSION}")

if(QUILLBOX_SANITIZE STREQUAL "address")
  target_compile_options(quillbox_compiler_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(quillbox_compiler_options INTERFACE -fsanitize=address,undefined)
elseif(QUILLBOX_SANITIZE STREQUAL "thread")
  target_compile_options(quillbox_compiler_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(quillbox_compiler_options INTERFACE -fsanitize=thread)
elseif(NOT QUILLBOX_SANITIZE STREQUAL "")
  message(FATAL_ERROR "QUILLBOX_SANITIZE must be empty, 'address' or 'thread'")
endif()
