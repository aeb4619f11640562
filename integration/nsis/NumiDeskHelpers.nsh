; NumiDeskHelpers.nsh: the numiDesk helpers in an NSIS installer.
;
; Installs Uninstaller.exe, Setcopy.exe and Quitter.exe, registers the product's uninstall entry
; in the one form the Uninstaller can finish, and chains the Uninstaller into it. For an installer
; that runs elevated (RequestExecutionLevel admin), as writing under HKLM needs anyway:
;
;   !include "NumiDeskHelpers.nsh"
;
;   Section
;     SetShellVarContext all                                  ; shortcuts for every user
;     !insertmacro NumiDeskHelpers_RemoveOldVersion "NumiDeskLite"   ; an upgrade: first, settings stay
;     SetOutPath "$INSTDIR"
;     File "numiDesk.exe"
;     ...
;     WriteUninstaller "$INSTDIR\uninst.exe"
;     !insertmacro NumiDeskHelpers_Install
;     !insertmacro NumiDeskHelpers_WriteUninstallEntry "NumiDeskLite" "uninst.exe" "numiDesk.exe"
;     WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\NumiDeskLite" \
;         "DisplayName" "numiDesk Lite"
;     !insertmacro NumiDeskHelpers_Chain                     ; last: the entry must exist
;   SectionEnd
;
;   Section "Uninstall"
;     Delete "$INSTDIR\numiDesk.exe"
;     ...
;     !insertmacro NumiDeskHelpers_RemoveUninstallEntry "NumiDeskLite"   ; when all is done
;   SectionEnd
;
; The integration guide, integration.md beside this file in the release bundle, says more: what
; each macro does, upgrades, and what to do when NumiDeskHelpers_Chain reports that it could not
; chain the entry.
;
; Define before the !include, when the defaults do not fit:
;   NUMIDESK_HELPERS_DIR       folder the three programs are packed from when the installer is
;                              built; default: the folder of this file, as in the release bundle.
;   NUMIDESK_UNINSTALLER_NAME  file name the Uninstaller is installed under. The name selects the
;                              product (see integration.md); default "Uninstaller.exe", e.g.
;                              "RRW_Uninstaller.exe" for Rate Refresh for Writers. The kit works
;                              out the product key that the name selects (NUMIDESK_PRODUCT_KEY),
;                              and the build stops when a macro is given another key.
;   NUMIDESK_SCOPE             "machine" (the default): the product is installed for every user,
;                              its entry under HKLM, as above. "user": installed for the person
;                              who runs the installer, without administrator rights
;                              (RequestExecutionLevel user, SetShellVarContext current, $INSTDIR
;                              below $LOCALAPPDATA\Programs): the same macros then write and read
;                              the entry under HKCU, and NumiDeskHelpers_Chain runs `-R:user`,
;                              which chains it in front of the Uninstaller's copy in
;                              $LOCALAPPDATA\Programs\Common. Use HKCU for the entry's other values
;                              then (DisplayName, ...) too.

!ifndef NUMIDESK_HELPERS_NSH
!define NUMIDESK_HELPERS_NSH

!include "LogicLib.nsh"

!ifndef NUMIDESK_HELPERS_DIR
  !define NUMIDESK_HELPERS_DIR "${__FILEDIR__}"
!endif
!ifndef NUMIDESK_UNINSTALLER_NAME
  !define NUMIDESK_UNINSTALLER_NAME "Uninstaller.exe"
!endif
!define NUMIDESK_UNINSTALL_ROOT "Software\Microsoft\Windows\CurrentVersion\Uninstall"

; Where the entry is, which form of -R chains it and where the copy it is chained to lies: the
; machine's (HKLM, -R, the Windows directory) or the person's own (HKCU, -R:user, the folder of
; per-user shared programs, FOLDERID_UserProgramFilesCommon).
!ifndef NUMIDESK_SCOPE
  !define NUMIDESK_SCOPE "machine"
!endif
!if "${NUMIDESK_SCOPE}" == "machine"
  !define NUMIDESK_ENTRY_ROOT HKLM
  !define NUMIDESK_CHAIN_SWITCH "-R"
  !define NUMIDESK_COPY_DIR "$WINDIR"
!else if "${NUMIDESK_SCOPE}" == "user"
  !define NUMIDESK_ENTRY_ROOT HKCU
  !define NUMIDESK_CHAIN_SWITCH "-R:user"
  !define NUMIDESK_COPY_DIR "$LOCALAPPDATA\Programs\Common"
!else
  !error "NumiDeskHelpers: NUMIDESK_SCOPE is '${NUMIDESK_SCOPE}'; define it as machine (the default) or user."
!endif
!define NUMIDESK_CHAINING_MARKER "<NDL_CUSTOM_UNINSTALLER>"

; The product key that the Uninstaller's file name selects, as the Uninstaller selects it: the tags
; SSW, RRW and RCRW looked for in this order, in any letter case, the last one found winning.
!define NUMIDESK_PRODUCT_KEY "NumiDeskLite"
!macro _NumiDeskHelpers_Tag TAG KEY
  !searchreplace /ignorecase _NUMIDESK_WITHOUT_TAG "${NUMIDESK_UNINSTALLER_NAME}" "${TAG}" ""
  !if "${_NUMIDESK_WITHOUT_TAG}" != "${NUMIDESK_UNINSTALLER_NAME}"
    !define /redef NUMIDESK_PRODUCT_KEY "${KEY}"
  !endif
  !undef _NUMIDESK_WITHOUT_TAG
!macroend
!insertmacro _NumiDeskHelpers_Tag "SSW" "Swift-Sum-Wizard"
!insertmacro _NumiDeskHelpers_Tag "RRW" "Rate Refresh for Writers"
!insertmacro _NumiDeskHelpers_Tag "RCRW" "RateComputeRefresh for Writers"

; Stops the build when PRODUCT_KEY is not the key that the Uninstaller's file name selects: the
; Uninstaller would chain nothing, or another product's entry.
!macro _NumiDeskHelpers_CheckKey PRODUCT_KEY
  !if "${PRODUCT_KEY}" != "${NUMIDESK_PRODUCT_KEY}"
    !error "NumiDeskHelpers: the product key is '${PRODUCT_KEY}', but the Uninstaller's file name '${NUMIDESK_UNINSTALLER_NAME}' selects '${NUMIDESK_PRODUCT_KEY}'. Give the macros the key that the name selects, or define NUMIDESK_UNINSTALLER_NAME before the !include as a name that selects yours (see the table in integration.md, the integration guide of the release bundle)."
  !endif
!macroend

; Puts the three helpers into $INSTDIR (and leaves $OUTDIR there).
!macro NumiDeskHelpers_Install
  SetOutPath "$INSTDIR"
  File "/oname=${NUMIDESK_UNINSTALLER_NAME}" "${NUMIDESK_HELPERS_DIR}\Uninstaller.exe"
  File "${NUMIDESK_HELPERS_DIR}\Setcopy.exe"
  File "${NUMIDESK_HELPERS_DIR}\Quitter.exe"
!macroend

; Writes the product's uninstall entry (under HKLM; under HKCU in user scope) in the 32-bit
; registry view, which is the view the Uninstaller reads. "UninstallString":
;   "$INSTDIR\<NSIS_UNINSTALLER>" -f"$INSTDIR\<the Uninstaller's file name>" _?=$INSTDIR
; and "QuietUninstallString", which management tools run for a silent removal, the same with /S:
;   "$INSTDIR\<NSIS_UNINSTALLER>" /S -f"$INSTDIR\<the Uninstaller's file name>" _?=$INSTDIR
; ` -f` names a file that lies in $INSTDIR itself, the Uninstaller, so that the Uninstaller's
; clean-up sweeps $INSTDIR however the product's own files are laid out. `_?=` makes the NSIS
; uninstaller run in the process that was started instead of handing over to a copy of itself in
; %TEMP% and ending at once; only so does the Uninstaller wait for the whole uninstall before it
; cleans up. NSIS wants `_?=` last and unquoted, also when the path has blanks.
; "InstallLocation": $INSTDIR, where an upgrade finds the installed version (once chained,
; "UninstallString" names the Uninstaller's copy first).
; "DisplayIcon": $INSTDIR\<MAIN_PROGRAM>, the main program (it may lie in a subfolder).
; Leaves the 32-bit view selected (SetRegView 32): the product's settings keys belong there too.
!macro NumiDeskHelpers_WriteUninstallEntry PRODUCT_KEY NSIS_UNINSTALLER MAIN_PROGRAM
  !insertmacro _NumiDeskHelpers_CheckKey "${PRODUCT_KEY}"
  SetRegView 32
  WriteRegStr ${NUMIDESK_ENTRY_ROOT} "${NUMIDESK_UNINSTALL_ROOT}\${PRODUCT_KEY}" "UninstallString" \
      '"$INSTDIR\${NSIS_UNINSTALLER}" -f"$INSTDIR\${NUMIDESK_UNINSTALLER_NAME}" _?=$INSTDIR'
  WriteRegStr ${NUMIDESK_ENTRY_ROOT} "${NUMIDESK_UNINSTALL_ROOT}\${PRODUCT_KEY}" "QuietUninstallString" \
      '"$INSTDIR\${NSIS_UNINSTALLER}" /S -f"$INSTDIR\${NUMIDESK_UNINSTALLER_NAME}" _?=$INSTDIR'
  WriteRegStr ${NUMIDESK_ENTRY_ROOT} "${NUMIDESK_UNINSTALL_ROOT}\${PRODUCT_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr ${NUMIDESK_ENTRY_ROOT} "${NUMIDESK_UNINSTALL_ROOT}\${PRODUCT_KEY}" "DisplayIcon" "$INSTDIR\${MAIN_PROGRAM}"
!macroend

; Chains the Uninstaller into the uninstall entry (`-R`; `-R:user` in user scope). Run it after the
; entry is written. -R ends with 0 once both values are chained in front of its copy in the Windows
; directory (in user scope: in $LOCALAPPDATA\Programs\Common), and with 1603 or 1605 when it did not
; chain (integration.md, "Exit codes"); the macro also checks that the entry names that copy. When
; either says no, it says so in the details, with -R's exit code, and in a message box (not shown
; in a silent install), and sets the error flag, so that `IfErrors` right after it tells your
; script, e.g. to `SetErrorLevel`. The Uninstaller's trace says why
; (integration.md, "Reading the trace").
!macro NumiDeskHelpers_Chain
  Push $0
  Push $1
  Push $2
  ClearErrors
  ExecWait '"$INSTDIR\${NUMIDESK_UNINSTALLER_NAME}" ${NUMIDESK_CHAIN_SWITCH}' $2
  ${If} ${Errors}
    StrCpy $2 "(not started)"
  ${EndIf}
  Push $2
  SetRegView 32
!if "${NUMIDESK_SCOPE}" == "user"
  ; $LOCALAPPDATA is the person's own only in the current user's context.
  ${If} ${ShellVarContextAll}
    SetShellVarContext current
    StrCpy $1 '"${NUMIDESK_COPY_DIR}\${NUMIDESK_UNINSTALLER_NAME}" ${NUMIDESK_CHAINING_MARKER}'
    SetShellVarContext all
  ${Else}
    StrCpy $1 '"${NUMIDESK_COPY_DIR}\${NUMIDESK_UNINSTALLER_NAME}" ${NUMIDESK_CHAINING_MARKER}'
  ${EndIf}
!else
  StrCpy $1 '"${NUMIDESK_COPY_DIR}\${NUMIDESK_UNINSTALLER_NAME}" ${NUMIDESK_CHAINING_MARKER}'
!endif
  ReadRegStr $0 ${NUMIDESK_ENTRY_ROOT} "${NUMIDESK_UNINSTALL_ROOT}\${NUMIDESK_PRODUCT_KEY}" "UninstallString"
  StrLen $2 $1
  StrCpy $0 $0 $2
  Pop $2
  ClearErrors
  ${If} $0 != $1
  ${OrIf} $2 != 0
    DetailPrint "NumiDeskHelpers: the uninstall entry ${NUMIDESK_PRODUCT_KEY} is not chained to ${NUMIDESK_COPY_DIR}\${NUMIDESK_UNINSTALLER_NAME} (${NUMIDESK_CHAIN_SWITCH} ended with exit code $2)"
    MessageBox MB_OK|MB_ICONEXCLAMATION "The numiDesk Uninstaller could not chain itself into the uninstall entry ${NUMIDESK_PRODUCT_KEY}.$\r$\n$\r$\nRemoving the product will then leave its uninstaller and settings behind. The Uninstaller's trace says why: see $\"Reading the trace$\" in integration.md, the integration guide of the numiDesk helpers." /SD IDOK
    SetErrors
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
!macroend

; ${OUT} := where the LEN characters of WHAT first occur in TEXT, counted from 0, comparing letter
; case too; -1 where they do not. OUT is none of $R0 and $R1.
!macro _NumiDeskHelpers_Find TEXT WHAT LEN OUT
  Push $R0
  Push $R1
  StrCpy $R0 0
  ${Do}
    StrCpy $R1 "${TEXT}" ${LEN} $R0
    ${If} $R1 S== "${WHAT}"
      ${Break}
    ${ElseIf} $R1 == ""
      StrCpy $R0 -1
      ${Break}
    ${EndIf}
    IntOp $R0 $R0 + 1
  ${Loop}
  StrCpy ${OUT} $R0
  Pop $R1
  Pop $R0
!macroend

; $0 := the command behind the first chaining marker in $0; $0 stays whole when it has none.
; Uses $1.
!macro _NumiDeskHelpers_BehindMarker
  !insertmacro _NumiDeskHelpers_Find $0 "${NUMIDESK_CHAINING_MARKER}" 24 $1
  ${If} $1 >= 0
    IntOp $1 $1 + 24
    StrCpy $0 $0 "" $1
  ${EndIf}
!macroend

; For an upgrade, before the new version's files go in: removes the installed version through its
; installer's own uninstall command (the part of the entry behind the chaining marker), not through
; the Uninstaller. So the Uninstaller's clean-up does not run, and the settings keys stay for the
; new version; the Uninstaller's copy (in the Windows directory, or the per-user one) stays
; too. Does nothing when no version is installed.
; - Runs as the installer runs: in a silent install (`setup.exe /S`), the entry's quiet command
;   ("QuietUninstallString"), or, where it has none, its "UninstallString" with /S added, so that
;   no page of the old uninstaller waits for a click that nobody gives.
; - Waits for the whole uninstall: an NSIS uninstaller hands its work over to a copy of itself and
;   ends at once unless `_?=` tells it the folder to run in. Where the command lacks `_?=` (an old
;   version's plain entry), the folder of its uninstaller is added as `_?=`, so that the old copy
;   never deletes the new version's files. The old uninst.exe is left in that folder, where the new
;   installer overwrites it.
; The old uninstaller's exit code goes to the details; where it cannot be started, the error flag
; is left set.
!macro NumiDeskHelpers_RemoveOldVersion PRODUCT_KEY
  !insertmacro _NumiDeskHelpers_CheckKey "${PRODUCT_KEY}"
  Push $0
  Push $1
  Push $2
  Push $3
  SetRegView 32
  ReadRegStr $0 ${NUMIDESK_ENTRY_ROOT} "${NUMIDESK_UNINSTALL_ROOT}\${PRODUCT_KEY}" "UninstallString"
  !insertmacro _NumiDeskHelpers_BehindMarker
  ${If} $0 != ""
  ${AndIf} ${Silent}
    StrCpy $2 $0
    ReadRegStr $0 ${NUMIDESK_ENTRY_ROOT} "${NUMIDESK_UNINSTALL_ROOT}\${PRODUCT_KEY}" "QuietUninstallString"
    !insertmacro _NumiDeskHelpers_BehindMarker
    ${If} $0 == ""
      ; /S in front of `_?=`, which NSIS wants last; at the end where there is none.
      !insertmacro _NumiDeskHelpers_Find $2 " _?=" 4 $1
      ${If} $1 >= 0
        StrCpy $0 $2 $1
        StrCpy $3 $2 "" $1
        StrCpy $0 "$0 /S$3"
      ${Else}
        StrCpy $0 "$2 /S"
      ${EndIf}
    ${EndIf}
  ${EndIf}
  ${If} $0 != ""
    !insertmacro _NumiDeskHelpers_Find $0 " _?=" 4 $1
    ${If} $1 < 0
      ; The uninstaller's folder: its path is quoted, or runs to the first blank.
      StrCpy $2 $0 1
      ${If} $2 == '"'
        StrCpy $2 $0 "" 1
        !insertmacro _NumiDeskHelpers_Find $2 $\" 1 $1
      ${Else}
        StrCpy $2 $0
        !insertmacro _NumiDeskHelpers_Find $2 " " 1 $1
      ${EndIf}
      ${If} $1 >= 0
        StrCpy $2 $2 $1
      ${EndIf}
      ; Everything up to its last backslash.
      StrLen $1 $2
      ${Do}
        IntOp $1 $1 - 1
        StrCpy $3 $2 1 $1
        ${If} $3 == "\"
        ${OrIf} $1 <= 0
          ${Break}
        ${EndIf}
      ${Loop}
      ${If} $1 > 0
        StrCpy $2 $2 $1
        StrCpy $0 "$0 _?=$2"
      ${EndIf}
    ${EndIf}
    DetailPrint "NumiDeskHelpers: removing the installed version: $0"
    ClearErrors
    ExecWait $0 $1
    ${If} ${Errors}
      DetailPrint "NumiDeskHelpers: the installed version's uninstaller could not be started"
    ${Else}
      DetailPrint "NumiDeskHelpers: the installed version's uninstaller ended with exit code $1"
    ${EndIf}
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
  Pop $0
!macroend

; For the uninstall section: removes the uninstall entry (the scope's) in the 32-bit view. Do this once the
; product is removed; the Uninstaller cleans up only when the entry is gone. Running in place, the
; NSIS uninstaller cannot delete its own file: the Uninstaller sweeps it with the rest of $INSTDIR.
!macro NumiDeskHelpers_RemoveUninstallEntry PRODUCT_KEY
  !insertmacro _NumiDeskHelpers_CheckKey "${PRODUCT_KEY}"
  SetRegView 32
  DeleteRegKey ${NUMIDESK_ENTRY_ROOT} "${NUMIDESK_UNINSTALL_ROOT}\${PRODUCT_KEY}"
!macroend

!endif
