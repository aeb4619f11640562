; NumiDeskHelpers.nsh: the numiDesk helpers in an NSIS installer.
;
; Installs Uninstaller.exe, Setcopy.exe and Quitter.exe, registers the product's uninstall entry
; in the one form the Uninstaller can finish, and chains the Uninstaller into it. For an installer
; that runs elevated (RequestExecutionLevel admin), as writing under HKLM needs anyway:
;
;   !include "NumiDeskHelpers.nsh"
;
;   Section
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
; Define before the !include, when the defaults do not fit:
;   NUMIDESK_HELPERS_DIR       folder the three programs are packed from when the installer is
;                              built; default: the folder of this file, as in the release bundle.
;   NUMIDESK_UNINSTALLER_NAME  file name the Uninstaller is installed under. The name selects the
;                              product (see docs/integration.md); default "Uninstaller.exe", e.g.
;                              "RRW_Uninstaller.exe" for Rate Refresh for Writers. The kit works
;                              out the product key that the name selects (NUMIDESK_PRODUCT_KEY),
;                              and the build stops when a macro is given another key.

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
    !error "NumiDeskHelpers: the product key is '${PRODUCT_KEY}', but the Uninstaller's file name '${NUMIDESK_UNINSTALLER_NAME}' selects '${NUMIDESK_PRODUCT_KEY}'. Give the macros the key that the name selects, or define NUMIDESK_UNINSTALLER_NAME before the !include as a name that selects yours (see the table in docs/integration.md)."
  !endif
!macroend

; Puts the three helpers into $INSTDIR (and leaves $OUTDIR there).
!macro NumiDeskHelpers_Install
  SetOutPath "$INSTDIR"
  File "/oname=${NUMIDESK_UNINSTALLER_NAME}" "${NUMIDESK_HELPERS_DIR}\Uninstaller.exe"
  File "${NUMIDESK_HELPERS_DIR}\Setcopy.exe"
  File "${NUMIDESK_HELPERS_DIR}\Quitter.exe"
!macroend

; Writes the product's uninstall entry in the 32-bit registry view, which is the view the
; Uninstaller reads. "UninstallString":
;   "$INSTDIR\<NSIS_UNINSTALLER>" -f"$INSTDIR\<the Uninstaller's file name>" _?=$INSTDIR
; and "QuietUninstallString", which management tools run for a silent removal, the same with /S:
;   "$INSTDIR\<NSIS_UNINSTALLER>" /S -f"$INSTDIR\<the Uninstaller's file name>" _?=$INSTDIR
; ` -f` names a file that lies in $INSTDIR itself, the Uninstaller, so that the Uninstaller's
; clean-up sweeps $INSTDIR however the product's own files are laid out. `_?=` makes the NSIS
; uninstaller run in the process that was started instead of handing over to a copy of itself in
; %TEMP% and ending at once; only so does the Uninstaller wait for the whole uninstall before it
; cleans up. NSIS wants `_?=` last and unquoted, also when the path has blanks.
; "InstallLocation": $INSTDIR, where an upgrade finds the installed version (once chained,
; "UninstallString" names the Uninstaller's copy in the Windows directory first).
; "DisplayIcon": $INSTDIR\<MAIN_PROGRAM>, the main program (it may lie in a subfolder).
; Leaves the 32-bit view selected (SetRegView 32): the product's settings keys belong there too.
!macro NumiDeskHelpers_WriteUninstallEntry PRODUCT_KEY NSIS_UNINSTALLER MAIN_PROGRAM
  !insertmacro _NumiDeskHelpers_CheckKey "${PRODUCT_KEY}"
  SetRegView 32
  WriteRegStr HKLM "${NUMIDESK_UNINSTALL_ROOT}\${PRODUCT_KEY}" "UninstallString" \
      '"$INSTDIR\${NSIS_UNINSTALLER}" -f"$INSTDIR\${NUMIDESK_UNINSTALLER_NAME}" _?=$INSTDIR'
  WriteRegStr HKLM "${NUMIDESK_UNINSTALL_ROOT}\${PRODUCT_KEY}" "QuietUninstallString" \
      '"$INSTDIR\${NSIS_UNINSTALLER}" /S -f"$INSTDIR\${NUMIDESK_UNINSTALLER_NAME}" _?=$INSTDIR'
  WriteRegStr HKLM "${NUMIDESK_UNINSTALL_ROOT}\${PRODUCT_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${NUMIDESK_UNINSTALL_ROOT}\${PRODUCT_KEY}" "DisplayIcon" "$INSTDIR\${MAIN_PROGRAM}"
!macroend

; Chains the Uninstaller into the uninstall entry (`-R`). Run it after the entry is written.
; Then checks that the entry names the Uninstaller's copy in the Windows directory. When it does
; not, it says so in the details and in a message box (not shown in a silent install), and sets
; the error flag, so that `IfErrors` right after it tells your script, e.g. to `SetErrorLevel`.
; The Uninstaller's trace says why (docs/integration.md, "Reading the trace").
!macro NumiDeskHelpers_Chain
  Push $0
  Push $1
  Push $2
  ClearErrors
  ExecWait '"$INSTDIR\${NUMIDESK_UNINSTALLER_NAME}" -R'
  SetRegView 32
  StrCpy $1 '"$WINDIR\${NUMIDESK_UNINSTALLER_NAME}" ${NUMIDESK_CHAINING_MARKER}'
  ReadRegStr $0 HKLM "${NUMIDESK_UNINSTALL_ROOT}\${NUMIDESK_PRODUCT_KEY}" "UninstallString"
  StrLen $2 $1
  StrCpy $0 $0 $2
  ClearErrors
  ${If} $0 != $1
    DetailPrint "NumiDeskHelpers: the uninstall entry ${NUMIDESK_PRODUCT_KEY} is not chained to $WINDIR\${NUMIDESK_UNINSTALLER_NAME}"
    MessageBox MB_OK|MB_ICONEXCLAMATION "The numiDesk Uninstaller could not chain itself into the uninstall entry ${NUMIDESK_PRODUCT_KEY}.$\r$\n$\r$\nRemoving the product will then leave its uninstaller and settings behind. The Uninstaller's trace says why (see the integration guide, $\"Reading the trace$\")." /SD IDOK
    SetErrors
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
!macroend

; For an upgrade, before the new version's files go in: removes the installed version through its
; installer's own uninstall command (the part of "UninstallString" behind the chaining marker),
; not through the Uninstaller. So the Uninstaller's clean-up does not run, and the settings keys
; stay for the new version; the Uninstaller's copy in the Windows directory stays too. Waits for
; the command, which the kit's entry runs in place (`_?=`); the old uninst.exe is left in $INSTDIR,
; where the new installer overwrites it. Does nothing when no version is installed.
!macro NumiDeskHelpers_RemoveOldVersion PRODUCT_KEY
  !insertmacro _NumiDeskHelpers_CheckKey "${PRODUCT_KEY}"
  Push $0
  Push $1
  Push $2
  SetRegView 32
  ReadRegStr $0 HKLM "${NUMIDESK_UNINSTALL_ROOT}\${PRODUCT_KEY}" "UninstallString"
  ; The command behind the first marker (24 characters); the whole value when there is none.
  StrCpy $1 0
  ${Do}
    StrCpy $2 $0 24 $1
    ${If} $2 S== "${NUMIDESK_CHAINING_MARKER}"
      IntOp $1 $1 + 24
      StrCpy $0 $0 "" $1
      ${Break}
    ${ElseIf} $2 == ""
      ${Break}
    ${EndIf}
    IntOp $1 $1 + 1
  ${Loop}
  ${If} $0 != ""
    DetailPrint "NumiDeskHelpers: removing the installed version: $0"
    ExecWait $0
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
!macroend

; For the uninstall section: removes the uninstall entry in the 32-bit view. Do this once the
; product is removed; the Uninstaller cleans up only when the entry is gone. Running in place, the
; NSIS uninstaller cannot delete its own file: the Uninstaller sweeps it with the rest of $INSTDIR.
!macro NumiDeskHelpers_RemoveUninstallEntry PRODUCT_KEY
  !insertmacro _NumiDeskHelpers_CheckKey "${PRODUCT_KEY}"
  SetRegView 32
  DeleteRegKey HKLM "${NUMIDESK_UNINSTALL_ROOT}\${PRODUCT_KEY}"
!macroend

!endif
