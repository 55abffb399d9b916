; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer, made by scripts/windows with makensis:
;   makensis -DVERSION=0.1.0 -DPROGRAM=build/windows/netfindra -DOUT=...setup.exe netfindra.nsi
; PROGRAM is the program folder (the programs, their DLLs and Qt's plugins). Installs for all
; users into Program Files: a Start-menu entry, an uninstaller, an inbound firewall rule for the
; devices' answers and, if chosen, the command line on the system PATH. Silent with /S; the
; PATH entry then comes with /PATH.
Unicode true
; 64-bit only: the programs are, and 64-bit Windows (or Wine) may lack the 32-bit stub's WoW.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"

!define NAME "Netfindra"
!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Netfindra"
!define ENVIRONMENT "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
; The devices answer to this UDP port; the default firewall drops what no rule lets in.
!define REPLY_PORT 55332

Name "${NAME} ${VERSION}"
OutFile "${OUT}"
InstallDir "$PROGRAMFILES64\${NAME}"
InstallDirRegKey HKLM "${KEY}" "InstallLocation"

!define MUI_ICON "netfindra.ico"
!define MUI_UNICON "netfindra.ico"
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"

Section "Netfindra" SecProgram
    SectionIn RO
    SetOutPath "$INSTDIR"
    File /r "${PROGRAM}/*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\netfindra.exe" "" "$INSTDIR\netfindra.exe"
    ; The answers come in on the reply port, for the window and the command line alike.
    nsExec::Exec 'netsh advfirewall firewall add rule name="${NAME}" dir=in action=allow protocol=UDP localport=${REPLY_PORT} program="$INSTDIR\netfindra.exe"'
    Pop $0
    nsExec::Exec 'netsh advfirewall firewall add rule name="${NAME} command line" dir=in action=allow protocol=UDP localport=${REPLY_PORT} program="$INSTDIR\netfindra-cli.exe"'
    Pop $0
    WriteRegStr HKLM "${KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKLM "${KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${KEY}" "Publisher" "Netfindra developers"
    WriteRegStr HKLM "${KEY}" "DisplayIcon" "$INSTDIR\netfindra.exe"
    WriteRegStr HKLM "${KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${KEY}" "EstimatedSize" $0
SectionEnd

Section "netfindra-cli on PATH" SecPath
    ReadRegStr $0 HKLM "${ENVIRONMENT}" "Path"
    ${If} $0 == ""
        StrCpy $0 "$INSTDIR"
    ${Else}
        StrCpy $0 "$0;$INSTDIR"
    ${EndIf}
    WriteRegExpandStr HKLM "${ENVIRONMENT}" "Path" "$0"
    WriteRegDWORD HKLM "${KEY}" "OnPath" 1
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=500
SectionEnd

Function .onInit
    SetRegView 64
    ; The Start-menu entry is for all users, as the program folder is.
    SetShellVarContext all
    ; A silent install puts the command line on PATH only when asked to.
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/PATH" $1
    ${If} ${Silent}
    ${AndIf} ${Errors}
        SectionSetFlags ${SecPath} 0
    ${EndIf}
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

; Removes ";$INSTDIR" (or the entry alone) from the system PATH.
Function un.DropFromPath
    ReadRegStr $0 HKLM "${ENVIRONMENT}" "Path"
    StrCpy $1 ""
    StrCpy $2 0
    ; $0 the rest to walk, $1 the kept entries.
    ${Do}
        StrCpy $3 ""
        ${Do}
            StrCpy $4 $0 1
            StrCpy $0 $0 "" 1
            ${If} $4 == ";"
            ${OrIf} $4 == ""
                ${ExitDo}
            ${EndIf}
            StrCpy $3 "$3$4"
        ${Loop}
        ${If} $3 != ""
        ${AndIf} $3 != "$INSTDIR"
            ${If} $1 == ""
                StrCpy $1 $3
            ${Else}
                StrCpy $1 "$1;$3"
            ${EndIf}
        ${EndIf}
    ${LoopUntil} $0 == ""
    WriteRegExpandStr HKLM "${ENVIRONMENT}" "Path" "$1"
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=500
FunctionEnd

Section "Uninstall"
    ReadRegDWORD $0 HKLM "${KEY}" "OnPath"
    ${If} $0 == 1
        Call un.DropFromPath
    ${EndIf}
    nsExec::Exec 'netsh advfirewall firewall delete rule name="${NAME}"'
    Pop $0
    nsExec::Exec 'netsh advfirewall firewall delete rule name="${NAME} command line"'
    Pop $0
    Delete "$SMPROGRAMS\${NAME}.lnk"
    RMDir /r "$INSTDIR"
    DeleteRegKey HKLM "${KEY}"
SectionEnd

LangString DESC_Program ${LANG_ENGLISH} "The window and the command line."
LangString DESC_Program ${LANG_GERMAN} "Das Fenster und die Befehlszeile."
LangString DESC_Path ${LANG_ENGLISH} "Lets netfindra-cli run from any command prompt."
LangString DESC_Path ${LANG_GERMAN} "Macht netfindra-cli in jeder Eingabeaufforderung aufrufbar."
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} $(DESC_Program)
    !insertmacro MUI_DESCRIPTION_TEXT ${SecPath} $(DESC_Path)
!insertmacro MUI_FUNCTION_DESCRIPTION_END
