# The Debian package: `cpack -G DEB` in a Release build gives vellumo_<version>_amd64.deb
# with everything `cmake --install` puts under /usr, the copyright file and the
# changelog. Dependencies come from dpkg-shlibdeps; scripts/package-check.sh checks the result.

set(VELLUMO_PACKAGE_MAINTAINER "Vellumo developers <developers@vellumo.example.org>"
  CACHE STRING "Maintainer field of the Debian package and of its changelog")

# vellumo_gzip(SOURCE OUTPUT): OUTPUT is SOURCE compressed as Debian wants
# documentation and manual pages: maximum compression, no name or time stored,
# so that two builds give the same bytes.
find_program(VELLUMO_GZIP gzip REQUIRED)
function(vellumo_gzip source output)
  get_filename_component(dir ${output} DIRECTORY)
  string(REGEX REPLACE "\\.gz$" "" plain ${output})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${plain}
    COMMAND ${VELLUMO_GZIP} -9nf ${plain}
    DEPENDS ${source}
    COMMENT "Compressing ${output}"
    VERBATIM)
endfunction()

# The changelog's newest entry names the version being packaged: a version
# change in project() needs its entry (and its release in the metainfo file).
set(VELLUMO_CHANGELOG ${CMAKE_SOURCE_DIR}/packaging/changelog)
file(STRINGS ${VELLUMO_CHANGELOG} changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^vellumo \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with '${changelog_top}', not an entry for version ${PROJECT_VERSION}")
endif()

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/vellumo)
set(doc_build_dir ${CMAKE_BINARY_DIR}/share/doc/vellumo)
vellumo_gzip(${VELLUMO_CHANGELOG} ${doc_build_dir}/changelog.gz)
add_custom_target(vellumo_package_docs ALL DEPENDS ${doc_build_dir}/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${doc_build_dir}/changelog.gz DESTINATION ${doc_dir})

# Directories made by the install are 0755 whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellumo)
set(CPACK_PACKAGE_VENDOR "Vellumo developers")
set(CPACK_PACKAGE_CONTACT "${VELLUMO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sticky notes on the desktop, with a manager for them")
set(CPACK_PACKAGE_DESCRIPTION [=[
Vellumo sits in the notification area as a tray icon and shows each of your
notes as a small window on the desktop. Notes keep their place, size, colours
and text between sessions; they can be hidden, rolled up to their title, kept
on top, made transparent and given an alarm, and new notes can start from
templates.

The Vellumo Manager lists every note, hidden ones too, previews it, and
deletes, shows or hides notes and resets their positions; a running Vellumo
follows its changes at once.]=])
# Installed where Debian's own packages go, whatever CMAKE_INSTALL_PREFIX the build tree has.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELLUMO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The alarm sound is played through the desktop's sound server.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libcanberra-pulse)

include(CPack)
