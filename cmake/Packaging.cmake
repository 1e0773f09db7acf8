# What people install: a Debian package (CPack's DEB generator) from a Linux build, and a Windows setup
# (makensis) and Windows Installer package (wixl) next to Lumetra.exe from the cross build. The product's
# name, version and identifier come from config/app.json, so that the program and its installers never
# disagree.
include_guard(GLOBAL)

file(READ ${PROJECT_SOURCE_DIR}/config/app.json lumetra_app_json)
string(JSON LUMETRA_PRODUCT_NAME GET "${lumetra_app_json}" productName)
string(JSON LUMETRA_PRODUCT_VERSION GET "${lumetra_app_json}" version)
string(JSON LUMETRA_IDENTIFIER GET "${lumetra_app_json}" identifier)
set(LUMETRA_PUBLISHER "Lumetra")
set(LUMETRA_HOMEPAGE "https://lumetra.app/")
set(LUMETRA_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

if(WIN32)
  include(PackagingWindows)
else()
  include(PackagingDebian)
endif()
