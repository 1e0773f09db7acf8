# The Windows setup, Lumetra-<version>-setup.exe, made by makensis next to Lumetra.exe whenever the program
# is built. The script takes everything it needs as defines, so that it holds no path of this machine.
include_guard(GLOBAL)

find_program(LUMETRA_MAKENSIS makensis REQUIRED)

set(LUMETRA_SETUP ${CMAKE_BINARY_DIR}/${LUMETRA_PRODUCT_NAME}-${LUMETRA_PRODUCT_VERSION}-setup.exe)
set(script ${LUMETRA_PACKAGING_DIR}/windows/lumetra.nsi)
add_custom_command(OUTPUT ${LUMETRA_SETUP}
  COMMAND ${LUMETRA_MAKENSIS} -V2 -WX -NOCD
          -DPRODUCT_NAME=${LUMETRA_PRODUCT_NAME}
          -DPRODUCT_VERSION=${LUMETRA_PRODUCT_VERSION}
          -DPUBLISHER=${LUMETRA_PUBLISHER}
          -DHOMEPAGE=${LUMETRA_HOMEPAGE}
          -DPROGRAM=$<TARGET_FILE:lumetra>
          -DICON=${PROJECT_SOURCE_DIR}/icons/icon.ico
          -DOUTFILE=${LUMETRA_SETUP}
          ${script}
  DEPENDS lumetra ${script} ${PROJECT_SOURCE_DIR}/icons/icon.ico
  COMMENT "Making ${LUMETRA_PRODUCT_NAME}-${LUMETRA_PRODUCT_VERSION}-setup.exe"
  VERBATIM)
add_custom_target(lumetra_setup ALL DEPENDS ${LUMETRA_SETUP})

# The Windows Installer package, Lumetra-<version>-x64.msi, for IT departments that install for whole
# machines; made by wixl from packaging/windows/lumetra.wxs. The package tests run the same command again for
# other versions, so it is kept here as a list.
find_program(LUMETRA_WIXL wixl REQUIRED)
set(LUMETRA_MSI ${CMAKE_BINARY_DIR}/${LUMETRA_PRODUCT_NAME}-${LUMETRA_PRODUCT_VERSION}-x64.msi)
set(LUMETRA_MSI_COMMAND ${CMAKE_COMMAND}
    -DWIXL=${LUMETRA_WIXL}
    -DNAME=${LUMETRA_PRODUCT_NAME}
    -DPUBLISHER=${LUMETRA_PUBLISHER}
    -DHOMEPAGE=${LUMETRA_HOMEPAGE}
    -DSOURCE=${LUMETRA_PACKAGING_DIR}/windows/lumetra.wxs)
set(LUMETRA_MSI_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/MakeWindowsInstaller.cmake)
add_custom_command(OUTPUT ${LUMETRA_MSI}
  COMMAND ${LUMETRA_MSI_COMMAND} -DVERSION=${LUMETRA_PRODUCT_VERSION} -DPROGRAM=$<TARGET_FILE:lumetra>
          -DOUTPUT=${LUMETRA_MSI} -P ${LUMETRA_MSI_SCRIPT}
  DEPENDS lumetra ${LUMETRA_MSI_SCRIPT} ${LUMETRA_PACKAGING_DIR}/windows/lumetra.wxs
  COMMENT "Making ${LUMETRA_PRODUCT_NAME}-${LUMETRA_PRODUCT_VERSION}-x64.msi"
  VERBATIM)
add_custom_target(lumetra_msi ALL DEPENDS ${LUMETRA_MSI})
