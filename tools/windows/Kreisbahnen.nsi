; The Windows installer: German, for all users into Program Files, with a Start-menu entry and
; an uninstaller in "Apps & Features". Silent with /S (and /D=FOLDER), as a school's central
; software distribution installs it; the uninstaller is silent with /S too.
; makensis -DVERSION=1.0 -DFOLDER=<the program's folder> -DFILES=<files.nsh> -DUNFILES=<unfiles.nsh>
;          -DOUTFILE=<Setup.exe> -DICON=<.ico> Kreisbahnen.nsi
; FILES and UNFILES (written by build_windows.sh) name each installed file, so that the
; uninstaller removes exactly those and never a folder's other contents (/D= may name any folder).
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kreisbahnen"

Name "Kreisbahnen"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Kreisbahnen"
RequestExecutionLevel admin
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1031 "ProductName" "Kreisbahnen"
VIAddVersionKey /LANG=1031 "FileDescription" "Kreisbahnen ${VERSION} - Installation"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "CompanyName" "Kreisbahnen-Entwickler"
VIAddVersionKey /LANG=1031 "LegalCopyright" "Kreisbahnen-Entwickler"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

Function .onInit
    SetShellVarContext all
    SetRegView 64
FunctionEnd

Function un.onInit
    SetShellVarContext all
    SetRegView 64
FunctionEnd

Section "Kreisbahnen"
    !include "${FILES}"
    WriteUninstaller "$INSTDIR\Deinstallieren.exe"
    CreateShortcut "$SMPROGRAMS\Kreisbahnen.lnk" "$INSTDIR\Kreisbahnen.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Kreisbahnen"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Kreisbahnen-Entwickler"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Kreisbahnen.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Deinstallieren.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Deinstallieren.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
    !include "${UNFILES}"
    Delete "$INSTDIR\Deinstallieren.exe"
    ; Only if empty: whatever else lives there stays.
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Kreisbahnen.lnk"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
