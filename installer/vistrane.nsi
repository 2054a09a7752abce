; The Windows installer (NSIS 3, Unicode):
;
;   makensis -DSCR=vistrane.scr -DREADME=README.txt -DOUTFILE=setup.exe vistrane.nsi
;
; It copies vistrane.scr into the System32 folder of 64-bit Windows, where
; the screen-saver settings look for screen savers, offers to make it the
; current screen saver, and puts its uninstaller, with an entry in the
; installed programs, into Program Files\Vistrane. /S installs silently,
; with every part chosen; the uninstaller takes /S too. The version is the
; one in res/version_info.h.

Unicode true
!include MUI2.nsh
!include LogicLib.nsh
!include x64.nsh

; (makensis works in the script's folder: paths are relative to it.)
!searchparse /file "../res/version_info.h" `#define VISTRANE_VERSION "` VERSION `"`
!ifndef VERSION
  !error "no VISTRANE_VERSION in res/version_info.h"
!endif
!ifndef SCR | README | OUTFILE
  !error "makensis -DSCR=vistrane.scr -DREADME=README.txt -DOUTFILE=setup.exe vistrane.nsi"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vistrane"
!define DESKTOP_KEY "Control Panel\Desktop"

Name "Vistrane ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Vistrane"
; Administrator rights, because System32 (and the machine's list of
; installed programs beside it) takes them: nothing else here would.
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ManifestDPIAware true

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "Vistrane"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Vistrane ${VERSION} setup"
VIAddVersionKey "LegalCopyright" "2026 Vistrane developers"

!define MUI_ICON "${NSISDIR}/Contrib/Graphics/Icons/modern-install.ico"
!define MUI_UNICON "${NSISDIR}/Contrib/Graphics/Icons/modern-uninstall.ico"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Open the screen saver settings"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenScreenSaverSettings
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The saver is for 64-bit Windows only; this program, like every NSIS
; installer, is a 32-bit one.
!macro CheckSystem
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "Vistrane is a screen saver for 64-bit Windows." /SD IDOK
    Quit
  ${EndIf}
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_OK|MB_ICONSTOP "Installing a screen saver into the System32 folder takes an administrator." /SD IDOK
    SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
  SetRegView 64
!macroend

Function .onInit
  !insertmacro CheckSystem
FunctionEnd

Function un.onInit
  !insertmacro CheckSystem
FunctionEnd

Section "Vistrane screen saver" SecSaver
  SectionIn RO
  ; A 32-bit program that writes to System32 reaches SysWOW64 instead,
  ; which 64-bit Windows' screen-saver settings never look into: the copy
  ; goes with the redirection switched off.
  ${DisableX64FSRedirection}
  SetOutPath "$SYSDIR"
  File "/oname=vistrane.scr" "${SCR}"
  ${EnableX64FSRedirection}

  SetOutPath "$INSTDIR"
  File "/oname=README.txt" "${README}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Vistrane"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Vistrane developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$SYSDIR\vistrane.scr,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize ${SecSaver} $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Make it the current screen saver" SecCurrent
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$SYSDIR\vistrane.scr"
  WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
  ; SPI_SETSCREENSAVEACTIVE, written to the profile and announced, so that
  ; the running session takes it at once.
  System::Call "user32::SystemParametersInfoW(i 17, i 1, p 0, i 3)"
SectionEnd

Function OpenScreenSaverSettings
  Exec '"$SYSDIR\control.exe" desk.cpl,,@screensaver'
FunctionEnd

Section "Uninstall"
  ; No longer the current screen saver, when it was: the setting would name
  ; a file that is gone.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${DisableX64FSRedirection}
  GetFullPathName /SHORT $1 "$SYSDIR\vistrane.scr"
  ${If} $0 == "$SYSDIR\vistrane.scr"
  ${OrIf} $0 == $1
    DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${EndIf}
  Delete "$SYSDIR\vistrane.scr"
  ${EnableX64FSRedirection}

  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
