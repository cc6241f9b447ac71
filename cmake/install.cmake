# Install rules for `cmake --install <build> [--prefix <prefix>]`: the program, its data, the
# desktop entry, the icon and the udev rule. Included at the end of the top-level CMakeLists.txt,
# after cmake/program_data.cmake has set VANTOR_PROGRAM_DIR.
#
#   <prefix>/bin/vantor-t518
#   <prefix>/share/vantor-t518/{skin,DefaultData,Font}/
#   <prefix>/share/applications/vantor-t518.desktop
#   <prefix>/share/icons/hicolor/scalable/apps/vantor-t518.svg
#   <prefix>/lib/udev/rules.d/70-vantor-t518.rules
#
# The installed program finds its data as <executable folder>/../share/vantor-t518/
# (ProgramFolder() in profiles/folders.cpp), so bin/ and share/ are fixed here rather than taken
# from GNUInstallDirs, whose CMAKE_INSTALL_BINDIR and CMAKE_INSTALL_DATADIR may be changed apart.
#
# udev reads rules from /usr/lib/udev/rules.d and /etc/udev/rules.d, never from /usr/local. With
# the default prefix /usr/local the installed rule therefore does nothing until it is copied:
#   sudo cp /usr/local/lib/udev/rules.d/70-vantor-t518.rules /etc/udev/rules.d/
#   sudo udevadm control --reload && sudo udevadm trigger    (or replug the device)
# With prefix /usr (a distribution package) the rule is read where it is installed.

# Must match kInstallFolderName in profiles/folders.h.
set(VANTOR_INSTALL_NAME vantor-t518)

if(NOT DEFINED VANTOR_PROGRAM_DIR)
  set(VANTOR_PROGRAM_DIR ${CMAKE_BINARY_DIR}/bin)
endif()

if(TARGET vantor-t518)
  install(TARGETS vantor-t518 RUNTIME DESTINATION bin)
endif()

# The data is assembled by the build (target program_data); without it the installed program
# would start with no skin at all, so say what is missing rather than install half of it.
install(CODE "
  foreach(folder skin DefaultData Font)
    if(NOT IS_DIRECTORY \"${VANTOR_PROGRAM_DIR}/\${folder}\")
      message(FATAL_ERROR \"${VANTOR_PROGRAM_DIR}/\${folder} is missing: build the program and \"
                          \"its data (cmake --build) before installing\")
    endif()
  endforeach()
")
install(DIRECTORY
          ${VANTOR_PROGRAM_DIR}/skin
          ${VANTOR_PROGRAM_DIR}/DefaultData
          ${VANTOR_PROGRAM_DIR}/Font
        DESTINATION share/${VANTOR_INSTALL_NAME})

install(FILES ${CMAKE_SOURCE_DIR}/packaging/vantor-t518.desktop
        DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/vantor-t518.svg
        DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/70-vantor-t518.rules
        DESTINATION lib/udev/rules.d)
