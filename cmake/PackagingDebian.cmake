# The Debian package: `cpack -G DEB` in a Linux binary folder (scripts/package does it on the release
# build). Everything under /usr; the desktop entry, icons and metainfo are named after the identifier, as
# desktop environments and software centres look them up by it.
include_guard(GLOBAL)

set(linux_dir ${LUMETRA_PACKAGING_DIR}/linux)
set(doc_dir share/doc/lumetra)

# The changelog and the metainfo's release entry are written by hand; a version bump must reach both.
file(STRINGS ${linux_dir}/changelog changelog_head LIMIT_COUNT 1)
file(READ ${linux_dir}/${LUMETRA_IDENTIFIER}.metainfo.xml metainfo)
if(NOT changelog_head MATCHES "^lumetra \\(${LUMETRA_PRODUCT_VERSION}\\) "
   OR NOT metainfo MATCHES "<release version=\"${LUMETRA_PRODUCT_VERSION}\"")
  message(FATAL_ERROR "packaging/linux: changelog and metainfo must name version ${LUMETRA_PRODUCT_VERSION} first")
endif()

install(TARGETS lumetra RUNTIME DESTINATION bin)
# Stripped as Debian's own packages are: without symbols, and without the compiler's notes that the
# program does not need (the .comment section).
install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment
                                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/lumetra\"
                              COMMAND_ERROR_IS_FATAL ANY)")
install(FILES ${linux_dir}/${LUMETRA_IDENTIFIER}.desktop DESTINATION share/applications)
install(FILES ${linux_dir}/${LUMETRA_IDENTIFIER}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${linux_dir}/copyright DESTINATION ${doc_dir})

# Every size that icons/draw_icon.py draws as a PNG, in the hicolor folder of its real pixel size.
file(GLOB icon_files ${PROJECT_SOURCE_DIR}/icons/*.png)
foreach(icon IN LISTS icon_files)
  file(READ ${icon} header LIMIT 8 OFFSET 16 HEX)  # IHDR: width and height, 4 bytes each, big-endian
  string(SUBSTRING "${header}" 0 8 width_hex)
  math(EXPR width "0x${width_hex}")
  install(FILES ${icon} DESTINATION share/icons/hicolor/${width}x${width}/apps RENAME ${LUMETRA_IDENTIFIER}.png)
endforeach()

# Debian wants the changelog and the manual page compressed, without a time stamp in the gzip header. Made
# when configuring, so that packaging needs no build target besides the program.
find_program(LUMETRA_GZIP gzip REQUIRED)
set(compressed ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${compressed})
foreach(name IN ITEMS changelog lumetra.1)
  execute_process(COMMAND ${LUMETRA_GZIP} -9nc ${linux_dir}/${name} OUTPUT_FILE ${compressed}/${name}.gz
                  COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${linux_dir}/${name})
endforeach()
install(FILES ${compressed}/changelog.gz DESTINATION ${doc_dir})
install(FILES ${compressed}/lumetra.1.gz DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumetra)
set(CPACK_PACKAGE_VERSION ${LUMETRA_PRODUCT_VERSION})
set(CPACK_PACKAGE_VENDOR ${LUMETRA_PUBLISHER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "study application in a desktop window")
set(CPACK_PACKAGE_DESCRIPTION
  "Lumetra opens the Lumetra study application in a desktop window of its own.\n"
  "While the application loads, a window shows its progress; once everything\n"
  "is ready, the study application takes its place.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Lumetra developers <developers@lumetra.app>")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${LUMETRA_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Folders that other packages own keep their usual modes; only files and folders of our own are listed.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
