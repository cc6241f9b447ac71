# Install rules for `cmake --install <build> [--prefix <prefix>]`: the program, its data, the
# desktop entry, the icon and the udev rule. Included at the end of the top-level CMakeLists.txt,
# after cmake/program_data.cmake has set VANTOR_PROGRAM_DIR.
#
#   <prefix>/bin/{vantor-t518,vantorctl,hid-describe}
#   <prefix>/share/vantor-t518/{skin,DefaultData,Font}/
#   <prefix>/share/applications/vantor-t518.desktop
#   <prefix>/share/icons/hicolor/scalable/apps/vantor-t518.svg
#   <prefix>/lib/udev/rules.d/70-vantor-t518.rules
#   <prefix>/share/metainfo/vantor-t518.metainfo.xml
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

foreach(program vantor-t518 vantorctl hid-describe)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION bin)
  endif()
endforeach()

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
        DESTINATION share/${VANTOR_INSTALL_NAME})

# Font/ holds copies of Debian's Noto faces (cmake/program_data.cmake). Installed, each one that
# the system has becomes a link to the system's file, so that the installation carries no second
# copy and follows the font package's updates (the Debian package depends on fonts-noto-core for
# this); a face the system lacks is copied.
set(VANTOR_SYSTEM_FONT_DIR /usr/share/fonts/truetype/noto)
install(CODE "
  set(font_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/${VANTOR_INSTALL_NAME}/Font\")
  file(MAKE_DIRECTORY \"\${font_dir}\")
  file(GLOB fonts \"${VANTOR_PROGRAM_DIR}/Font/*\")
  foreach(font IN LISTS fonts)
    get_filename_component(name \"\${font}\" NAME)
    if(EXISTS \"${VANTOR_SYSTEM_FONT_DIR}/\${name}\")
      # Relative within /usr, as Debian wants it; from anywhere else the path is absolute.
      set(target \"${VANTOR_SYSTEM_FONT_DIR}/\${name}\")
      if(\"\${CMAKE_INSTALL_PREFIX}/\" MATCHES \"^/usr/\")
        file(RELATIVE_PATH target \"\${CMAKE_INSTALL_PREFIX}/share/${VANTOR_INSTALL_NAME}/Font\" \"\${target}\")
      endif()
      message(STATUS \"Installing: \${font_dir}/\${name} -> \${target}\")
      file(CREATE_LINK \"\${target}\" \"\${font_dir}/\${name}\" SYMBOLIC)
    else()
      file(INSTALL \"\${font}\" DESTINATION \"\${font_dir}\")
    endif()
  endforeach()
")

install(FILES ${CMAKE_SOURCE_DIR}/packaging/vantor-t518.desktop
        DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/vantor-t518.svg
        DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/70-vantor-t518.rules
        DESTINATION lib/udev/rules.d)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/vantor-t518.metainfo.xml
        DESTINATION share/metainfo)
