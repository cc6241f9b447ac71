# Generates build_version.h for every build: the project version, and "+g<commit>" (with
# "-dirty" for uncommitted changes) when the sources are a git checkout. The header is only
# rewritten when its text changes, so an unchanged build recompiles nothing.
set(_vantor_version_header "${CMAKE_BINARY_DIR}/generated/build_version.h")
add_custom_target(build_version_header
  COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUTPUT=${_vantor_version_header}
          -DVERSION=${PROJECT_VERSION} -P "${CMAKE_SOURCE_DIR}/cmake/write_build_version.cmake"
  BYPRODUCTS "${_vantor_version_header}"
  COMMENT ""
  VERBATIM)
add_library(build_version INTERFACE)
add_dependencies(build_version build_version_header)
target_include_directories(build_version INTERFACE "${CMAKE_BINARY_DIR}/generated")
