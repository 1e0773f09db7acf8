; The Windows setup: installs Lumetra for the current user only, so no administrator rights are asked for.
; Built by cmake/PackagingWindows.cmake, which passes PRODUCT_NAME, PRODUCT_VERSION, PUBLISHER, HOMEPAGE,
; PROGRAM (Lumetra.exe), ICON and OUTFILE as defines.
;
; Silent use: `setup.exe /S` installs, `Uninstall.exe /S` removes. The browser data that the program keeps
; in %LOCALAPPDATA%\<identifier> is the user's and stays when the program is removed.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT_NAME}"
!define UNINSTALLER "Uninstall ${PRODUCT_NAME}.exe"
; Where the WebView2 runtime's updater records an installed stable runtime, per machine or per user, in the
; 32-bit registry view; the program looks in the same places when it starts.
!define RUNTIME_STATE_KEY "Software\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define RUNTIME_DOWNLOAD_PAGE "https://developer.microsoft.com/microsoft-edge/webview2/consumer/"
; The program's own address scheme (shell::outside_scheme), registered for the current user: the system starts
; the program with the whole address as its one argument.
!define URL_SCHEME "lumetra"
!define URL_SCHEME_KEY "Software\Classes\${URL_SCHEME}"

Name "${PRODUCT_NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT_NAME}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT_NAME} ${PRODUCT_VERSION}"

VIProductVersion "${PRODUCT_VERSION}.0"
VIFileVersion "${PRODUCT_VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT_NAME} Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${PRODUCT_VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${PRODUCT_VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PRODUCT_NAME}.exe"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

; Lumetra cannot start without the runtime: say so, and offer its download page. A silent install only
; notes it in the log.
Function CheckRuntime
  SetRegView 32
  ReadRegStr $0 HKLM "${RUNTIME_STATE_KEY}" "EBWebView"
  ${If} $0 == ""
    ReadRegStr $0 HKCU "${RUNTIME_STATE_KEY}" "EBWebView"
  ${EndIf}
  SetRegView lastused
  ${If} $0 == ""
    DetailPrint "The Microsoft Edge WebView2 Runtime is not installed."
    MessageBox MB_YESNO|MB_ICONEXCLAMATION \
      "${PRODUCT_NAME} needs the Microsoft Edge WebView2 Runtime, which is not installed on this computer.$\r$\n$\r$\nOpen its download page now?" \
      /SD IDNO IDNO done
    ExecShell "open" "${RUNTIME_DOWNLOAD_PAGE}"
    done:
  ${EndIf}
FunctionEnd

Section "${PRODUCT_NAME}"
  SetOutPath "$INSTDIR"
  File "/oname=${PRODUCT_NAME}.exe" "${PROGRAM}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT_NAME}.lnk" "$INSTDIR\${PRODUCT_NAME}.exe" "" "$INSTDIR\${PRODUCT_NAME}.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${PRODUCT_VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PRODUCT_NAME}.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  WriteRegStr HKCU "${URL_SCHEME_KEY}" "" "URL:${PRODUCT_NAME}"
  WriteRegStr HKCU "${URL_SCHEME_KEY}" "URL Protocol" ""
  WriteRegStr HKCU "${URL_SCHEME_KEY}\DefaultIcon" "" '"$INSTDIR\${PRODUCT_NAME}.exe",0'
  WriteRegStr HKCU "${URL_SCHEME_KEY}\shell\open\command" "" '"$INSTDIR\${PRODUCT_NAME}.exe" "%1"'

  Call CheckRuntime
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT_NAME}.lnk"
  Delete "$INSTDIR\${PRODUCT_NAME}.exe"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "${URL_SCHEME_KEY}"
SectionEnd
