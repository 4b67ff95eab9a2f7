; The Windows installer of Morvane, for makensis (NSIS 3) as scripts/package runs it:
;
;   makensis -DVERSION=1.2.3 -DVERSION_CODE=1002003 -DSTAGE=DIR -DPATH_ENTRY=FILE -DICON=FILE
;            -DHOME_URL=URL -DOUTFILE=FILE morvane.nsi
;
; STAGE holds morvane.exe, morvane-cli.exe, README.txt and LICENSE.txt; PATH_ENTRY is the
; helper that adds the folder to the system PATH and removes it. VERSION_CODE is the version
; as one number (major * 1000000 + minor * 1000 + patch), for comparing with an installed one.
;
; Per machine: the files into Program Files\Morvane, the shortcut "Morvane" into the Start menu
; of all users, the entry of Add/Remove Programs under HKLM, and the folder on the system PATH.
; "/S" installs silently, and so does "Uninstall.exe /S" uninstall. A newer installer installs
; over an older Morvane (in the older one's folder, or after uninstalling it from another one
; chosen here); an older one refuses to install over a newer Morvane, with a message and exit
; status 3.
Unicode true
Target amd64-unicode
ManifestSupportedOS Win10
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Morvane"
!define PUBLISHER "Fernwick"

Name "Morvane ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Morvane"
Icon "${ICON}"
UninstallIcon "${ICON}"
BrandingText "Morvane ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Morvane"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Morvane ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) the Morvane authors, MIT license"

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles
LicenseData "${STAGE}\LICENSE.txt"

Var OldVersion
Var OldFolder

Function .onInit
  SetRegView 64
  SetShellVarContext all
  ClearErrors
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "MorvaneVersionCode"
  ${IfNot} ${Errors}
    ReadRegStr $OldVersion HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    ReadRegStr $OldFolder HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 > ${VERSION_CODE}
      MessageBox MB_OK|MB_ICONSTOP "Morvane $OldVersion is installed, which is newer than ${VERSION}. To install ${VERSION}, uninstall Morvane $OldVersion first." /SD IDOK
      SetErrorLevel 3
      Quit
    ${EndIf}
    ${If} $OldFolder != ""
      StrCpy $INSTDIR $OldFolder
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "Morvane"
  SetRegView 64
  SetShellVarContext all
  ; An older Morvane in another folder than this one is uninstalled first.
  ${If} $OldFolder != ""
  ${AndIf} $OldFolder != $INSTDIR
  ${AndIf} ${FileExists} "$OldFolder\Uninstall.exe"
    DetailPrint "Uninstalling Morvane $OldVersion from $OldFolder"
    ExecWait '"$OldFolder\Uninstall.exe" /S _?=$OldFolder'
    Delete "$OldFolder\Uninstall.exe"
    RMDir "$OldFolder"
  ${EndIf}

  SetOutPath "$INSTDIR"
  File "${STAGE}\morvane.exe"
  File "${STAGE}\morvane-cli.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateShortcut "$SMPROGRAMS\Morvane.lnk" "$INSTDIR\morvane.exe" "" "$INSTDIR\morvane.exe" 0 \
    SW_SHOWNORMAL "" "Turns text into character codes, number bases, Base64, RC4 and more"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Morvane"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\morvane.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${HOME_URL}"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "MorvaneVersionCode" ${VERSION_CODE}
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"

  InitPluginsDir
  File "/oname=$PLUGINSDIR\path-entry.exe" "${PATH_ENTRY}"
  nsExec::ExecToLog '"$PLUGINSDIR\path-entry.exe" add "$INSTDIR"'
  Pop $0
  ${If} $0 != 0
    DetailPrint "The folder could not be added to the system PATH ($0)."
    SetErrorLevel 4
  ${EndIf}
SectionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Uninstall"
  InitPluginsDir
  File "/oname=$PLUGINSDIR\path-entry.exe" "${PATH_ENTRY}"
  nsExec::ExecToLog '"$PLUGINSDIR\path-entry.exe" remove "$INSTDIR"'
  Pop $0

  Delete "$SMPROGRAMS\Morvane.lnk"
  Delete "$INSTDIR\morvane.exe"
  Delete "$INSTDIR\morvane-cli.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
