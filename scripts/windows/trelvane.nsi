; The installer of 墨衡 (Trelvane) for Windows: a per-user installation that needs no
; administrator rights, with Start-menu and desktop shortcuts and an uninstaller.
; makensis -DVERSION=<x.y.z> -DSTAGE=<folder to install> -DICON=<app_icon.ico> -DOUTFILE=<setup.exe>
Unicode true
; A 64-bit installer: the program is 64-bit, and Wine without its 32-bit part runs it too.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"

!define PRODUCT "墨衡 Trelvane"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Trelvane"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Trelvane"
InstallDirRegKey HKCU "Software\Trelvane" "InstallDir"
BrandingText "${PRODUCT} ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\bin\trelvane.exe"
!define MUI_FINISHPAGE_RUN_TEXT "启动墨衡"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "Trelvane"

Section "墨衡" SecMain
  SectionIn RO
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\墨衡"
  CreateShortcut "$SMPROGRAMS\墨衡\墨衡.lnk" "$INSTDIR\bin\trelvane.exe" "" "$INSTDIR\bin\resources\app_icon.ico"
  CreateShortcut "$SMPROGRAMS\墨衡\卸载墨衡.lnk" "$INSTDIR\uninstall.exe"
  CreateShortcut "$DESKTOP\墨衡.lnk" "$INSTDIR\bin\trelvane.exe" "" "$INSTDIR\bin\resources\app_icon.ico"

  WriteRegStr HKCU "Software\Trelvane" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINST_KEY}" "Publisher" "Trelvane"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\bin\resources\app_icon.ico"
  WriteRegStr HKCU "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoRepair" 1
SectionEnd

; Removes only what the installer put there: the user's settings folder (.trelvane), reports
; and marked copies are the user's and stay.
Section "Uninstall"
  SetShellVarContext current
  Delete "$DESKTOP\墨衡.lnk"
  Delete "$SMPROGRAMS\墨衡\墨衡.lnk"
  Delete "$SMPROGRAMS\墨衡\卸载墨衡.lnk"
  RMDir "$SMPROGRAMS\墨衡"
  !include "${FILELIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINST_KEY}"
  DeleteRegKey HKCU "Software\Trelvane"
SectionEnd
