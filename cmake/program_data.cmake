# The program folder of the build tree: ${CMAKE_BINARY_DIR}/bin holds what the program reads
# beside its executable, laid out as an installation lays it out:
#
#   bin/skin/         the skin: layouts, texts and pictures (SVG sources turned into PNG here)
#   bin/DefaultData/  the default documents
#   bin/Font/         the Noto fonts the program loads for itself, when the system has them
#
# The custom target program_data brings it up to date; it only redoes what changed.
#
# Pictures are authored as SVG under skin/art/ and rendered with rsvg-convert at twice their
# 96-DPI size (skin/art/common/logo.svg becomes bin/skin/common/logo.png), so that they stay
# sharp when the toolkit scales them for 144 DPI. skin/gallery/ belongs to the control gallery
# and is not part of the program.

set(VANTOR_PROGRAM_DIR "${CMAKE_BINARY_DIR}/bin" CACHE INTERNAL "The program folder of the build tree")

find_program(VANTOR_RSVG_CONVERT rsvg-convert)
if(NOT VANTOR_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert was not found. The skin's pictures are rendered from SVG at build time: "
                      "install the Debian package librsvg2-bin (scripts/setup.sh installs it).")
endif()

set(_vantor_skin_src "${CMAKE_SOURCE_DIR}/skin")
set(_vantor_skin_dst "${VANTOR_PROGRAM_DIR}/skin")
set(_vantor_program_outputs)

# Copies one file when it changed.
function(_vantor_copy_file src dst)
  get_filename_component(dir "${dst}" DIRECTORY)
  add_custom_command(
    OUTPUT "${dst}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${dir}"
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${src}" "${dst}"
    DEPENDS "${src}"
    COMMENT ""
    VERBATIM)
  set(_vantor_program_outputs ${_vantor_program_outputs} "${dst}" PARENT_SCOPE)
endfunction()

# Skin files as they are: everything of skin/ except the gallery and the SVG sources.
file(GLOB_RECURSE _vantor_skin_files CONFIGURE_DEPENDS RELATIVE "${_vantor_skin_src}" "${_vantor_skin_src}/*")
foreach(rel IN LISTS _vantor_skin_files)
  if(rel MATCHES "^(gallery|art)/")
    continue()
  endif()
  _vantor_copy_file("${_vantor_skin_src}/${rel}" "${_vantor_skin_dst}/${rel}")
endforeach()

# Pictures: skin/art/<path>.svg -> bin/skin/<path>.png at twice the drawing's size.
file(GLOB_RECURSE _vantor_svg_files CONFIGURE_DEPENDS RELATIVE "${_vantor_skin_src}/art" "${_vantor_skin_src}/art/*.svg")
foreach(rel IN LISTS _vantor_svg_files)
  string(REGEX REPLACE "\\.svg$" ".png" png "${rel}")
  set(dst "${_vantor_skin_dst}/${png}")
  get_filename_component(dir "${dst}" DIRECTORY)
  add_custom_command(
    OUTPUT "${dst}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${dir}"
    COMMAND "${VANTOR_RSVG_CONVERT}" --zoom=2 --format=png --output "${dst}" "${_vantor_skin_src}/art/${rel}"
    DEPENDS "${_vantor_skin_src}/art/${rel}"
    COMMENT ""
    VERBATIM)
  list(APPEND _vantor_program_outputs "${dst}")
endforeach()

# Default documents.
file(GLOB_RECURSE _vantor_default_data CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}/DefaultData"
     "${CMAKE_SOURCE_DIR}/DefaultData/*")
foreach(rel IN LISTS _vantor_default_data)
  _vantor_copy_file("${CMAKE_SOURCE_DIR}/DefaultData/${rel}" "${VANTOR_PROGRAM_DIR}/DefaultData/${rel}")
endforeach()

# Fonts from Debian's fonts-noto-core. Chinese comes from the system's fontconfig fonts (the CJK
# collection is too large to carry along); without these files pango falls back to system faces.
set(_vantor_noto_dir "/usr/share/fonts/truetype/noto")
foreach(font NotoSans-Regular.ttf NotoSans-Bold.ttf NotoSansThai-Regular.ttf)
  if(EXISTS "${_vantor_noto_dir}/${font}")
    _vantor_copy_file("${_vantor_noto_dir}/${font}" "${VANTOR_PROGRAM_DIR}/Font/${font}")
  else()
    message(STATUS "program folder: ${_vantor_noto_dir}/${font} not found (Debian package fonts-noto-core); "
                   "the program uses the system's fonts instead")
  endif()
endforeach()

add_custom_target(program_data ALL DEPENDS ${_vantor_program_outputs})

# The application tests read the assembled skin; build it before them. Deferred to the end of
# the top-level folder, where the test targets exist.
function(_vantor_program_data_consumers)
  if(TARGET test_app)
    add_dependencies(test_app program_data)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _vantor_program_data_consumers)
