/* Numeric constants used by the resource scripts: window and control styles,
   virtual-key codes, version-block values, language ids. Kept to what the
   scripts need; values are those of the resource format. Usable from C++ and
   from a resource script (plain #defines only). */
#ifndef QT40_RCCONSTANTS_H
#define QT40_RCCONSTANTS_H

/* Window styles */
#define WS_POPUP            0x80000000L
#define WS_CHILD            0x40000000L
#define WS_VISIBLE          0x10000000L
#define WS_DISABLED         0x08000000L
#define WS_CAPTION          0x00C00000L
#define WS_BORDER           0x00800000L
#define WS_VSCROLL          0x00200000L
#define WS_HSCROLL          0x00100000L
#define WS_SYSMENU          0x00080000L
#define WS_GROUP            0x00020000L
#define WS_TABSTOP          0x00010000L

/* Dialog styles */
#define DS_3DLOOK           0x0004L
#define DS_SETFONT          0x0040L
#define DS_MODALFRAME       0x0080L
#define DS_CONTROL          0x0400L
#define DS_CENTER           0x0800L

/* Static controls */
#define SS_LEFT             0x0000L
#define SS_CENTER           0x0001L
#define SS_RIGHT            0x0002L
#define SS_ICON             0x0003L
#define SS_NOPREFIX         0x0080L

/* Edit controls */
#define ES_LEFT             0x0000L
#define ES_PASSWORD         0x0020L
#define ES_AUTOHSCROLL      0x0080L

/* Buttons */
#define BS_PUSHBUTTON       0x0000L
#define BS_DEFPUSHBUTTON    0x0001L
#define BS_CHECKBOX         0x0002L
#define BS_AUTOCHECKBOX     0x0003L
#define BS_RADIOBUTTON      0x0004L
#define BS_GROUPBOX         0x0007L
#define BS_AUTORADIOBUTTON  0x0009L

/* Combo boxes */
#define CBS_SIMPLE          0x0001L
#define CBS_DROPDOWN        0x0002L
#define CBS_DROPDOWNLIST    0x0003L
#define CBS_SORT            0x0100L

/* Dialog result and control ids */
#define IDOK                1
#define IDCANCEL            2
#define IDC_STATIC          (-1)

/* Virtual-key codes */
#define VK_F1               0x70
#define VK_F2               0x71
#define VK_F3               0x72
#define VK_F4               0x73
#define VK_F5               0x74
#define VK_F6               0x75
#define VK_F7               0x76
#define VK_F8               0x77
#define VK_F9               0x78
#define VK_F10              0x79
#define VK_F11              0x7A
#define VK_F12              0x7B

/* Languages */
#define LANG_GERMAN         0x07
#define SUBLANG_GERMAN      0x01

/* Resource types without a keyword of their own (C++ has them as
   qt40::RT_MANIFEST and qt40::RT_TOOLBAR) */
#ifdef RC_INVOKED
#define RT_MANIFEST         24
#define RT_TOOLBAR          241
#endif

/* Manifest ids: 1 for a program, 2 for a library */
#define CREATEPROCESS_MANIFEST_RESOURCE_ID  1
#define ISOLATIONAWARE_MANIFEST_RESOURCE_ID 2

/* Version block */
#define VS_VERSION_INFO        1
#define VS_FFI_FILEFLAGSMASK   0x0000003FL
#define VOS__WINDOWS32         0x00000004L
#define VFT_APP                0x00000001L
#define VFT_DLL                0x00000002L
#define VFT2_UNKNOWN           0x00000000L

#endif
