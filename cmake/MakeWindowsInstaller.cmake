# Makes the Windows Installer package with wixl from packaging/windows/lumetra.wxs. Run as a script:
#   cmake -DWIXL=<wixl> -DNAME=<product> -DVERSION=<a.b.c> -DPUBLISHER=<..> -DHOMEPAGE=<..> -DPROGRAM=<Lumetra.exe>
#         -DSOURCE=<lumetra.wxs> -DOUTPUT=<package.msi> -P MakeWindowsInstaller.cmake
# The build runs it for the product's own version; the package tests run it again for other versions.
cmake_minimum_required(VERSION 3.25)

foreach(name IN ITEMS WIXL NAME VERSION PUBLISHER HOMEPAGE PROGRAM SOURCE OUTPUT)
  if(NOT DEFINED ${name} OR "${${name}}" STREQUAL "")
    message(FATAL_ERROR "MakeWindowsInstaller: ${name} is not given")
  endif()
endforeach()
# Windows Installer compares the first three fields only, each within its own limit.
if(NOT VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
  message(FATAL_ERROR "MakeWindowsInstaller: ${VERSION} is not a version of three numbers")
endif()
if(CMAKE_MATCH_1 GREATER 255 OR CMAKE_MATCH_2 GREATER 255 OR CMAKE_MATCH_3 GREATER 65535)
  message(FATAL_ERROR "MakeWindowsInstaller: ${VERSION} is beyond Windows Installer's 255.255.65535")
endif()

# Every package of the product, of any version, carries this upgrade code, by which a newer one finds and
# replaces an older one: it must never change.
set(upgrade_code 13BFDDC5-4E57-48DA-810E-F8012A8A3846)
# The product code must change with each version; made from the version by name, so that a build of the
# same version makes the same code again.
string(UUID product_code NAMESPACE ${upgrade_code} NAME "${NAME} ${VERSION}" TYPE SHA1 UPPER)

# wixl looks for the file it packs beside the source file and takes no absolute paths.
cmake_path(GET SOURCE PARENT_PATH source_folder)
file(RELATIVE_PATH program ${source_folder} ${PROGRAM})
# The installed-programs list shows the size in KiB, rounded up as Windows rounds it.
file(SIZE ${PROGRAM} program_bytes)
math(EXPR program_kib "(${program_bytes} + 1023) / 1024")
# wixl ends with status 0 even where it could not write the package: only a package that is there counts.
file(REMOVE ${OUTPUT})
execute_process(
  COMMAND ${WIXL} --arch x64 --output ${OUTPUT}
          -D ProductName=${NAME} -D ProductVersion=${VERSION} -D ProductCode=${product_code}
          -D UpgradeCode=${upgrade_code} -D Publisher=${PUBLISHER} -D Homepage=${HOMEPAGE}
          -D Program=${program} -D SizeKiB=${program_kib}
          ${SOURCE}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS ${OUTPUT})
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "MakeWindowsInstaller: wixl did not make ${OUTPUT} (status ${status})")
endif()
