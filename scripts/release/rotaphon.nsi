; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer, made by scripts/release.sh with Debian's makensis:
;   makensis -DVERSION=1.0.0 -DFILES=folder -DOUTFILE=setup.exe rotaphon.nsi
; FILES holds x64/ and x86/ (both plug-ins and vsttool.exe each) and the
; documents. The 64-bit plug-ins go into Common Files\VST2 (or /D=FOLDER),
; the 32-bit ones into its 32-bit twin (or /VST32=FOLDER), vsttool, the
; documents and the uninstaller into Program Files\Rotaphon. /S installs
; silently, with every part chosen.
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

!define PRODUCT "Rotaphon"
!define PUBLISHER "Qor Audio Project"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Rotaphon"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "GPL-3.0-or-later"

Var Vst32Folder
Var ProgramFolder

!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_LICENSE "${FILES}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_HEADER_TEXT "64-bit plug-ins"
!define MUI_DIRECTORYPAGE_TEXT_TOP "The folder your 64-bit hosts scan for VST 2 plug-ins."
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWithout64
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_HEADER_TEXT "32-bit plug-ins"
!define MUI_DIRECTORYPAGE_TEXT_TOP "The folder your 32-bit hosts scan for VST 2 plug-ins."
!define MUI_DIRECTORYPAGE_VARIABLE $Vst32Folder
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWithout32
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "64-bit plug-ins (x64 hosts)" Plugins64
  SetOutPath "$INSTDIR"
  File "${FILES}\x64\SorvantaPhaseStereo.dll"
  File "${FILES}\x64\SorvantaPhaseMono.dll"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Vst64Folder" "$INSTDIR"
SectionEnd

Section "32-bit plug-ins (x86 hosts)" Plugins32
  SetOutPath "$Vst32Folder"
  File "${FILES}\x86\SorvantaPhaseStereo.dll"
  File "${FILES}\x86\SorvantaPhaseMono.dll"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Vst32Folder" "$Vst32Folder"
SectionEnd

Section "vsttool (command line)" Tool
  SetOutPath "$ProgramFolder"
  ${If} ${RunningX64}
    File "${FILES}\x64\vsttool.exe"
  ${Else}
    File "${FILES}\x86\vsttool.exe"
  ${EndIf}
SectionEnd

Section "-Uninstaller"
  SetOutPath "$ProgramFolder"
  File "${FILES}\README.txt"
  File "${FILES}\LICENSE.txt"
  File "${FILES}\COPYRIGHT.txt"
  WriteUninstaller "$ProgramFolder\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$ProgramFolder"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$ProgramFolder\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$ProgramFolder\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function .onInit
  ${If} ${RunningX64}
    SetRegView 64
    StrCpy $ProgramFolder "$PROGRAMFILES64\${PRODUCT}"
    StrCpy $Vst32Folder "$COMMONFILES32\VST2"
    ; /D= has set INSTDIR before .onInit runs; else the default.
    ${If} $INSTDIR == ""
      StrCpy $INSTDIR "$COMMONFILES64\VST2"
    ${EndIf}
  ${Else}
    ; 32-bit Windows: no 64-bit plug-ins; /D= names the 32-bit folder.
    StrCpy $ProgramFolder "$PROGRAMFILES\${PRODUCT}"
    StrCpy $Vst32Folder "$COMMONFILES\VST2"
    ${If} $INSTDIR != ""
      StrCpy $Vst32Folder "$INSTDIR"
    ${EndIf}
    StrCpy $INSTDIR "$Vst32Folder"
    SectionSetFlags ${Plugins64} ${SF_RO}
  ${EndIf}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/VST32=" $1
  ${IfNot} ${Errors}
    StrCpy $Vst32Folder $1
  ${EndIf}
FunctionEnd

Function SkipWithout64
  ${IfNot} ${SectionIsSelected} ${Plugins64}
    Abort
  ${EndIf}
FunctionEnd

Function SkipWithout32
  ${IfNot} ${SectionIsSelected} ${Plugins32}
    Abort
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst64Folder"
  ${If} $0 != ""
    Delete "$0\SorvantaPhaseStereo.dll"
    Delete "$0\SorvantaPhaseMono.dll"
    RMDir "$0"
  ${EndIf}
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "Vst32Folder"
  ${If} $0 != ""
    Delete "$0\SorvantaPhaseStereo.dll"
    Delete "$0\SorvantaPhaseMono.dll"
    RMDir "$0"
  ${EndIf}
  Delete "$INSTDIR\vsttool.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\COPYRIGHT.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

Function un.onInit
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
FunctionEnd
