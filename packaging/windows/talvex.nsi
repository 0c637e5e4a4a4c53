; The Windows installer of the TALVEX flowchart editor.
; makensis -INPUTCHARSET UTF8 -DVERSION=2.0.0 -DSTAGE=<folder> -DOUTFILE=<setup.exe> talvex.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "x64.nsh"

!define PRODUCT "TALVEX"
!define MENUNAME "TALVEX流程图"
!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TALVEX"

Name "${MENUNAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\TALVEX"
InstallDirRegKey HKLM "Software\TALVEX" "InstallDir"

!define MUI_ICON "${STAGE}\talvex.ico"
!define MUI_UNICON "${STAGE}\talvex.ico"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Section "TALVEX"
  SetRegView 64
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The Start menu entry, for every user of the classroom PC.
  SetShellVarContext all
  CreateShortcut "$SMPROGRAMS\${MENUNAME}.lnk" "$INSTDIR\talvex.exe" "" "$INSTDIR\talvex.ico"

  ; A double click on a .lcc project opens it in the editor, with its icon.
  WriteRegStr HKCR ".lcc" "" "TALVEX.Project"
  WriteRegStr HKCR "TALVEX.Project" "" "TALVEX流程图项目"
  WriteRegStr HKCR "TALVEX.Project\DefaultIcon" "" "$INSTDIR\talvex.ico"
  WriteRegStr HKCR "TALVEX.Project\shell\open\command" "" '"$INSTDIR\talvex.exe" "%1"'

  WriteRegStr HKLM "Software\TALVEX" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayName" "${MENUNAME}"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTKEY}" "Publisher" "TALVEX"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayIcon" "$INSTDIR\talvex.ico"
  WriteRegStr HKLM "${UNINSTKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTKEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTKEY}" "NoRepair" 1
  ; Tell Explorer the association changed (SHCNE_ASSOCCHANGED).
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
  SetRegView 64
  SetShellVarContext all
  Delete "$SMPROGRAMS\${MENUNAME}.lnk"
  ReadRegStr $0 HKCR ".lcc" ""
  StrCmp $0 "TALVEX.Project" 0 +2
    DeleteRegKey HKCR ".lcc"
  DeleteRegKey HKCR "TALVEX.Project"
  DeleteRegKey HKLM "${UNINSTKEY}"
  DeleteRegKey HKLM "Software\TALVEX"
  RMDir /r "$INSTDIR"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
