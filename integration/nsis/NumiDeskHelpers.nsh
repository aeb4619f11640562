; NumiDeskHelpers.nsh: the numiDesk helpers in an NSIS installer.
;
; Installs Uninstaller.exe, Setcopy.exe and Quitter.exe, registers the product's uninstall entry
; in the one form the Uninstaller can finish, and chains the Uninstaller into it. For an installer
; that runs elevated (RequestExecutionLevel admin), as writing under HKLM needs anyway:
;
;   !include "NumiDeskHelpers.nsh"
;
;   Section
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
;                              "RRW_Uninstaller.exe" for Rate Refresh for Writers.

!ifndef NUMIDESK_HELPERS_NSH
!define NUMIDESK_HELPERS_NSH

!ifndef NUMIDESK_HELPERS_DIR
  !define NUMIDESK_HELPERS_DIR "${__FILEDIR__}"
!endif
!ifndef NUMIDESK_UNINSTALLER_NAME
  !define NUMIDESK_UNINSTALLER_NAME "Uninstaller.exe"
!endif
!define NUMIDESK_UNINSTALL_ROOT "Software\Microsoft\Windows\CurrentVersion\Uninstall"

; Puts the three helpers into $INSTDIR (and leaves $OUTDIR there).
!macro NumiDeskHelpers_Install
  SetOutPath "$INSTDIR"
  File "/oname=${NUMIDESK_UNINSTALLER_NAME}" "${NUMIDESK_HELPERS_DIR}\Uninstaller.exe"
  File "${NUMIDESK_HELPERS_DIR}\Setcopy.exe"
  File "${NUMIDESK_HELPERS_DIR}\Quitter.exe"
!macroend

; Writes "UninstallString" of the product's uninstall entry in the 32-bit registry view, which is
; the view the Uninstaller reads:
;   "$INSTDIR\<NSIS_UNINSTALLER>" -f"$INSTDIR\<MAIN_PROGRAM>" _?=$INSTDIR
; and "QuietUninstallString", which management tools run for a silent removal, the same with /S:
;   "$INSTDIR\<NSIS_UNINSTALLER>" /S -f"$INSTDIR\<MAIN_PROGRAM>" _?=$INSTDIR
; ` -f` names the main program, so the Uninstaller knows the installation directory. `_?=` makes
; the NSIS uninstaller run in the process that was started instead of handing over to a copy of
; itself in %TEMP% and ending at once: the process the Uninstaller starts and waits for is then
; the uninstall itself. NSIS wants `_?=` last and unquoted, also when the path has blanks.
; Leaves the 32-bit view selected (SetRegView 32): the product's settings keys belong there too.
!macro NumiDeskHelpers_WriteUninstallEntry PRODUCT_KEY NSIS_UNINSTALLER MAIN_PROGRAM
  SetRegView 32
  WriteRegStr HKLM "${NUMIDESK_UNINSTALL_ROOT}\${PRODUCT_KEY}" "UninstallString" \
      '"$INSTDIR\${NSIS_UNINSTALLER}" -f"$INSTDIR\${MAIN_PROGRAM}" _?=$INSTDIR'
  WriteRegStr HKLM "${NUMIDESK_UNINSTALL_ROOT}\${PRODUCT_KEY}" "QuietUninstallString" \
      '"$INSTDIR\${NSIS_UNINSTALLER}" /S -f"$INSTDIR\${MAIN_PROGRAM}" _?=$INSTDIR'
!macroend

; Chains the Uninstaller into the uninstall entry (`-R`). Run it after the entry is written.
!macro NumiDeskHelpers_Chain
  ExecWait '"$INSTDIR\${NUMIDESK_UNINSTALLER_NAME}" -R'
!macroend

; For the uninstall section: removes the uninstall entry in the 32-bit view. Do this once the
; product is removed; the Uninstaller cleans up only when the entry is gone. Running in place, the
; NSIS uninstaller cannot delete its own file: the Uninstaller sweeps it with the rest of $INSTDIR.
!macro NumiDeskHelpers_RemoveUninstallEntry PRODUCT_KEY
  SetRegView 32
  DeleteRegKey HKLM "${NUMIDESK_UNINSTALL_ROOT}\${PRODUCT_KEY}"
!macroend

!endif
