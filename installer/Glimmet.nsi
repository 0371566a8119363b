; The Glimmet installer: a per-machine install into Program Files, with a Start menu shortcut, the start-with-Windows
; choice and an uninstaller registered with Windows. Built by tools/release/build-installer.sh, which passes:
;   VERSION       MAJOR.MINOR.PATCH, shown to the user and stored as DisplayVersion
;   FILE_VERSION  MAJOR.MINOR.PATCH.BUILD, the installer's own version resource
;   BIN_DIR       the folder with Glimmet.exe, HOOKPROC.DLL, Updater.exe, THIRD-PARTY-NOTICES.txt and tessdata\
;   OUT_FILE      where the installer goes
;   ICON          the program's icon, also the installer's
;   SIGN_COMMAND  (optional) a command that signs the file %1 in place; run on the uninstaller before it is packed
; Command line of the installer: /S silent, /D=FOLDER the install folder (last, unquoted), /AUTOSTART=1 or 0 to set
; the start-with-Windows choice for every user of the machine (without it a silent install leaves the value as it is:
; none on a new machine). The uninstaller takes /S; a silent uninstall keeps the history. Each user's own data
; (settings, history, the user's own Run value of another copy) is left to that user.

Unicode true
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma
; The files carry the release's time stamp (the build script sets it), so the installed files are the same on every
; machine; the installer's own bytes depend only on the inputs.
SetDateSave on

!include MUI2.nsh
!include nsDialogs.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh

!define PRODUCT "Glimmet"
!define PUBLISHER "Glimmet"
; The program's main window, by class and caption: other programs may well name a window class "TMainForm".
!define MAIN_WINDOW_CLASS "TMainForm"
!define MAIN_WINDOW_CAPTION "Glimmet: программа для создания снимков экрана"
; The program's ExitRequestMessage (WM_USER + 11): it releases what it holds and ends.
!define EXIT_REQUEST_MESSAGE 1035
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define PRODUCT_KEY "SOFTWARE\${PRODUCT}"
; Where registry virtualisation keeps what the program wrote under HKLM while not elevated (32- and 64-bit Windows).
!define VIRTUAL_STORE_KEY "Software\Classes\VirtualStore\MACHINE\SOFTWARE\${PRODUCT}"
!define VIRTUAL_STORE_KEY_WOW "Software\Classes\VirtualStore\MACHINE\SOFTWARE\WOW6432Node\${PRODUCT}"

Name "${PRODUCT}"
OutFile "${OUT_FILE}"
; $PROGRAMFILES32 is "Program Files (x86)" on 64-bit Windows and "Program Files" on 32-bit Windows.
InstallDir "$PROGRAMFILES32\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${FILE_VERSION}"
VIFileVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=1049 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1049 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка ${PRODUCT}"
VIAddVersionKey /LANG=1049 "FileVersion" "${FILE_VERSION}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "© 2026 Glimmet"

!ifdef SIGN_COMMAND
!uninstfinalize '${SIGN_COMMAND}'
!endif

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Запустить ${PRODUCT}"
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgramAsUser

Var AutoStart ; BST_CHECKED, BST_UNCHECKED, or empty: leave the Run value as it is
Var AutoStartBox

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
Page custom AutoStartPageShow AutoStartPageLeave
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_UNPAGE_FINISH

!insertmacro MUI_LANGUAGE "Russian"

; Deletes the start-with-Windows value under ROOT when it starts the copy in $INSTDIR.
!macro DELETE_RUN_VALUE_OF_THIS_COPY ROOT
    ReadRegStr $0 ${ROOT} "${RUN_KEY}" "${PRODUCT}"
    ${If} $0 == "$INSTDIR\Glimmet.exe"
        DeleteRegValue ${ROOT} "${RUN_KEY}" "${PRODUCT}"
    ${EndIf}
!macroend

; Ends every running Glimmet: posts ExitRequestMessage to its main window and waits for its process. Sets the error
; flag when a program is still running afterwards (its files could not be replaced or removed).
!macro END_RUNNING_PROGRAM un
Function ${un}EndRunningProgram
    Push $0
    Push $1
    Push $2
    Push $3
    Push $4
    StrCpy $4 0
    ClearErrors
    ${Do}
        FindWindow $0 "${MAIN_WINDOW_CLASS}" "${MAIN_WINDOW_CAPTION}"
        ${If} $0 == 0
            ${Break}
        ${EndIf}
        ; More rounds than any user runs programs: a window that keeps coming back is a program that does not end.
        IntOp $4 $4 + 1
        ${If} $4 > 8
            SetErrors
            ${Break}
        ${EndIf}
        System::Call 'user32::GetWindowThreadProcessId(p r0, *i 0 r1) i'
        ; SYNCHRONIZE, to wait for the process to end.
        System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i r1) p .r2'
        System::Call 'user32::PostMessageW(p r0, i ${EXIT_REQUEST_MESSAGE}, p 0, p 0) i'
        ${If} $2 P<> 0
            System::Call 'kernel32::WaitForSingleObject(p r2, i 15000) i .r3'
            System::Call 'kernel32::CloseHandle(p r2)'
            ${If} $3 <> 0
                MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
                    "${PRODUCT} не завершается. Закройте программу и нажмите «Повторить»." /SD IDCANCEL IDRETRY retry
                SetErrors
                ${Break}
              retry:
            ${EndIf}
        ${Else}
            ; No handle to wait on (another user's process): wait for the window instead.
            StrCpy $3 0
            ${DoWhile} $3 < 150
                IsWindow $0 0 windowGone
                Sleep 100
                IntOp $3 $3 + 1
            ${Loop}
          windowGone:
        ${EndIf}
    ${Loop}
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Pop $0
FunctionEnd
!macroend
!insertmacro END_RUNNING_PROGRAM ""
!insertmacro END_RUNNING_PROGRAM "un."

Function .onInit
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "admin"
        MessageBox MB_ICONSTOP "Для установки ${PRODUCT} нужны права администратора." /SD IDOK
        SetErrorLevel 740
        Quit
    ${EndIf}
    ; The page shows the current choice on an upgrade (the machine's value, or the installing user's from before
    ; the choice was the machine's) and offers start with Windows on a new install; a silent install changes it
    ; only when told to.
    ReadRegStr $0 HKLM "${RUN_KEY}" "${PRODUCT}"
    ${If} $0 == ""
        ReadRegStr $0 HKCU "${RUN_KEY}" "${PRODUCT}"
    ${EndIf}
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    ${If} ${Silent}
        StrCpy $AutoStart ""
    ${ElseIf} $0 != ""
    ${OrIf} $1 == ""
        StrCpy $AutoStart ${BST_CHECKED}
    ${Else}
        StrCpy $AutoStart ${BST_UNCHECKED}
    ${EndIf}
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/AUTOSTART=" $1
    ${IfNot} ${Errors}
        ${If} $1 == "1"
            StrCpy $AutoStart ${BST_CHECKED}
        ${Else}
            StrCpy $AutoStart ${BST_UNCHECKED}
        ${EndIf}
    ${EndIf}
FunctionEnd

Function AutoStartPageShow
    !insertmacro MUI_HEADER_TEXT "Запуск вместе с Windows" "Glimmet может запускаться сам при входе в Windows."
    nsDialogs::Create 1018
    Pop $0
    ${If} $0 == error
        Abort
    ${EndIf}
    ${NSD_CreateLabel} 0 0 100% 24u \
        "Программа сидит в области уведомлений и делает снимок экрана по клавише PrintScreen. Этот выбор можно изменить позже в меню значка программы."
    Pop $0
    ${NSD_CreateCheckbox} 0 32u 100% 12u "Запускать ${PRODUCT} при входе в Windows"
    Pop $AutoStartBox
    ${NSD_SetState} $AutoStartBox $AutoStart
    nsDialogs::Show
FunctionEnd

Function AutoStartPageLeave
    ${NSD_GetState} $AutoStartBox $AutoStart
FunctionEnd

; The installer runs elevated; the program must not (it would see the machine's registry instead of the user's
; virtualised copy). Explorer starts what it is given as the logged-on user, without elevation.
Function StartProgramAsUser
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\Glimmet.exe"'
FunctionEnd

Section "Glimmet" SecMain
    SectionIn RO
    Call EndRunningProgram
    ${If} ${Errors}
        DetailPrint "${PRODUCT} всё ещё работает; установка прервана."
        SetErrorLevel 3
        Abort "${PRODUCT} всё ещё работает; установка прервана."
    ${EndIf}

    SetOutPath "$INSTDIR"
    File "${BIN_DIR}\Glimmet.exe"
    File "${BIN_DIR}\HOOKPROC.DLL"
    File "${BIN_DIR}\Updater.exe"
    File "${BIN_DIR}\THIRD-PARTY-NOTICES.txt"
    SetOutPath "$INSTDIR\tessdata"
    File "${BIN_DIR}\tessdata\rus.traineddata"
    File "${BIN_DIR}\tessdata\eng.traineddata"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    ; The Start menu entry is for every user of the machine.
    SetShellVarContext all
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Glimmet.exe" "" "$INSTDIR\Glimmet.exe" 0
    SetShellVarContext current

    ; The copy is installed for all users, so the choice is the machine's: the same value the program's own menu
    ; item writes for one user (the full path, unquoted, no arguments), in HKLM. The installing user's own value for
    ; this copy goes either way: with both, the program would start twice at that user's logon.
    ${If} $AutoStart == ${BST_CHECKED}
        WriteRegStr HKLM "${RUN_KEY}" "${PRODUCT}" "$INSTDIR\Glimmet.exe"
        !insertmacro DELETE_RUN_VALUE_OF_THIS_COPY HKCU
    ${ElseIf} $AutoStart == ${BST_UNCHECKED}
        DeleteRegValue HKLM "${RUN_KEY}" "${PRODUCT}"
        !insertmacro DELETE_RUN_VALUE_OF_THIS_COPY HKCU
    ${EndIf}

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Glimmet.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Function un.onInit
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "admin"
        MessageBox MB_ICONSTOP "Для удаления ${PRODUCT} нужны права администратора." /SD IDOK
        SetErrorLevel 740
        Quit
    ${EndIf}
FunctionEnd

Section "Uninstall"
    Call un.EndRunningProgram
    ${If} ${Errors}
        SetErrorLevel 3
        Abort "${PRODUCT} всё ещё работает; удаление прервано."
    ${EndIf}

    ; Only the files this installer put there: a folder chosen by the user may hold other files, which stay.
    Delete "$INSTDIR\Glimmet.exe"
    Delete "$INSTDIR\HOOKPROC.DLL"
    Delete "$INSTDIR\Updater.exe"
    Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
    Delete "$INSTDIR\tessdata\rus.traineddata"
    Delete "$INSTDIR\tessdata\eng.traineddata"
    RMDir "$INSTDIR\tessdata"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"

    SetShellVarContext all
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    SetShellVarContext current

    ; The start-with-Windows values go when they start this copy: the machine's and the running user's. One that
    ; starts another copy is that copy's; other users' own values are theirs (the program is gone, so Windows skips
    ; them).
    !insertmacro DELETE_RUN_VALUE_OF_THIS_COPY HKLM
    !insertmacro DELETE_RUN_VALUE_OF_THIS_COPY HKCU
    DeleteRegKey HKLM "${UNINSTALL_KEY}"

    ; The settings stay; the history of the uploads goes only when the user says so.
    MessageBox MB_YESNO|MB_ICONQUESTION \
        "Сохранить историю загруженных снимков? Она понадобится, если вы установите ${PRODUCT} снова." \
        /SD IDYES IDYES keepHistory
    DeleteRegKey HKLM "${PRODUCT_KEY}\History"
    DeleteRegKey HKCU "${VIRTUAL_STORE_KEY}\History"
    DeleteRegKey HKCU "${VIRTUAL_STORE_KEY_WOW}\History"
    RMDir /r "$APPDATA\${PRODUCT}\History"
    RMDir "$APPDATA\${PRODUCT}"
  keepHistory:
SectionEnd
