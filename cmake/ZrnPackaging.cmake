# Install rules and packages of the launcher.
#
# `cmake --install <build> --prefix <folder>` lays out a ready launcher folder:
# launcher.exe, the skin archive "resources.zip" (once a target makes it), the
# four built-in fonts and the "cef" marker folder that switches the embedded
# browser on. CPack makes two packages of it: a .tar.gz of that folder, and a
# .deb that puts the folder into /opt/zerathyn-launcher and adds a desktop
# entry, an icon and the command `zerathyn-launcher`, which runs the launcher
# from a copy in the player's own data folder (the launcher writes beside its
# executable, which /opt does not allow).
#
# Target files are named through generator expressions, so this file may be
# included before or after the targets are declared.
include_guard(GLOBAL)

set(ZRN_LAUNCHER_VERSION "1.0.0" CACHE STRING "Version of the launcher packages")
# A launcher without a publisher key takes any release unsigned: cpack makes
# no package of one unless the build asks for exactly that.
option(ZRN_ALLOW_UNSIGNED "Allow packages whose launcher has no publisher key and takes unsigned releases" OFF)
set(ZRN_PACKAGE_FOLDER "/opt/zerathyn-launcher" CACHE STRING "Folder the .deb installs the launcher into")
# The skin archive, made by the UI kit's build; installed only once it exists.
set(ZRN_SKIN_ARCHIVE "${CMAKE_BINARY_DIR}/resources.zip" CACHE FILEPATH "The built skin archive resources.zip")

set(zrn_packaging_dir ${CMAKE_CURRENT_LIST_DIR}/packaging)
# sic: kept as the system spells it
set(zrn_font_files Quadrat-Serial-Regular.ttf quadrat-serial-boldXXX.ttf SourceHanSansCNRegular.ttf
                   SourceHanSansCNBold.ttf)
list(TRANSFORM zrn_font_files PREPEND ${CMAKE_BINARY_DIR}/fonts/)

# The launcher folder (component "launcher", installed by default).
install(PROGRAMS $<TARGET_FILE:launcher> DESTINATION . COMPONENT launcher)
install(FILES ${zrn_font_files} DESTINATION . COMPONENT launcher)
install(FILES ${CMAKE_BINARY_DIR}/fonts/LICENSE-DejaVu.txt ${CMAKE_BINARY_DIR}/fonts/LICENSE-DroidSansFallback.txt
        DESTINATION fonts-licences COMPONENT launcher)
install(FILES ${ZRN_SKIN_ARCHIVE} DESTINATION . COMPONENT launcher OPTIONAL)
install(DIRECTORY DESTINATION cef COMPONENT launcher)

# Desktop integration (component "desktop"): only the .deb carries it, below /usr.
configure_file(${zrn_packaging_dir}/zerathyn-launcher.in ${CMAKE_BINARY_DIR}/packaging/zerathyn-launcher @ONLY)
configure_file(${zrn_packaging_dir}/zerathyn-launcher.desktop.in
               ${CMAKE_BINARY_DIR}/packaging/zerathyn-launcher.desktop @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/zerathyn-launcher DESTINATION bin
        COMPONENT desktop EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_BINARY_DIR}/packaging/zerathyn-launcher.desktop DESTINATION share/applications
        COMPONENT desktop EXCLUDE_FROM_ALL)
# One icon everywhere: the theme's application icon (the window's and the
# tray's) is the desktop entry's too.
install(FILES ${CMAKE_SOURCE_DIR}/resources/art/main/app_icon.svg DESTINATION share/icons/hicolor/scalable/apps
        RENAME zerathyn-launcher.svg COMPONENT desktop EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_BINARY_DIR}/resources/stage/resources/themes/default/main/app_icon.png
        DESTINATION share/icons/hicolor/128x128/apps RENAME zerathyn-launcher.png COMPONENT desktop EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME "zerathyn-launcher")
set(CPACK_PACKAGE_VENDOR "Zerathyn")
set(CPACK_PACKAGE_VERSION "${ZRN_LAUNCHER_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Launcher of the game Zerathyn: installs, updates and starts the game")
set(CPACK_PACKAGE_CONTACT "Zerathyn launcher maintainers <launcher@zerathyn.invalid>")
set(CPACK_GENERATOR "TGZ;DEB")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/packages")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zerathyn.invalid/")
find_program(ZRN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ZRN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Opened at run time (after the first frame), so dpkg-shlibdeps cannot see it.
  # The Noto fonts draw the scripts the carried fonts lack (Thai, Arabic) in
  # all 18 languages.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libwebkit2gtk-4.1-0, fonts-noto-core")
else()
  # Debian 12's runtime libraries of what the launcher links.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6, libstdc++6, libcurl4, libssl3, zlib1g, libdeflate0, libjsoncpp25, libzip4, libpugixml1v5, libfontconfig1, libcairo2, libpango-1.0-0, libpangocairo-1.0-0, libgtk-3-0, libwebkit2gtk-4.1-0, libayatana-appindicator3-1, fonts-noto-core")
endif()
# Built-in keys are the base64 of 32 bytes, as "zrn-publish keygen" prints
# them; a launcher that cannot read its only key refuses every release.
foreach(zrn_key IN LISTS ZRN_PUBLISHER_KEYS)
  string(LENGTH "${zrn_key}" zrn_key_length)
  if(NOT zrn_key MATCHES "^[A-Za-z0-9+/]+=$" OR NOT zrn_key_length EQUAL 44)
    message(FATAL_ERROR "ZRN_PUBLISHER_KEYS: \"${zrn_key}\" is not the base64 of a 32-byte Ed25519 public key")
  endif()
endforeach()
if(ZRN_PUBLISHER_KEYS STREQUAL "")
  message(STATUS "No publisher key: this launcher takes unsigned releases (packages need -DZRN_ALLOW_UNSIGNED=ON)")
endif()
# The .deb installs two components at two places; the .tar.gz is the folder alone.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/packaging/cpack_options.cmake)
configure_file(${zrn_packaging_dir}/cpack_options.cmake.in ${CPACK_PROJECT_CONFIG_FILE} @ONLY)
include(CPack)
# An unsigned build of the suite shows that cpack refuses it.
if(ZRN_BUILD_TESTS AND ZRN_PUBLISHER_KEYS STREQUAL "" AND NOT ZRN_ALLOW_UNSIGNED)
  add_test(NAME packaging.UnsignedBuildMakesNoPackage
           COMMAND ${CMAKE_CPACK_COMMAND} -G TGZ --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
                   -B ${CMAKE_BINARY_DIR}/packaging/refused)
  set_tests_properties(packaging.UnsignedBuildMakesNoPackage PROPERTIES LABELS unit
                       PASS_REGULAR_EXPRESSION "This build has no publisher key")
endif()
