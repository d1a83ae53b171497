/* Ids of the resources of a QT40 resource module and of the program file:
   commands, strings, dialogs and their controls, icons. Plain #defines, so
   the resource scripts and the C++ code share them. */
#ifndef QT40_QT40IDS_H
#define QT40_QT40IDS_H

/* Main window: icon, menu, accelerators, tool bar and its bitmap, and the
   document string of the template */
#define IDR_MAINFRAME               128
/* Icons of the upload, download and info commands, matching ID_UPLOAD, ID_DOWNLOAD and ID_INFO. */
#define IDI_UPLOAD                  138
#define IDI_DOWNLOAD                139
#define IDI_INFO                    140

/* Dialogs */
#define IDD_ABOUTBOX                100
/* Dialog templates take the consecutive ids 100 to 104. */
#define IDD_LOGIN                   101
#define IDD_OPTION_COM              102
#define IDD_PASSWORD                103
#define IDD_QT40_FORM               104

/* The no-id value of a control without id */
#define IDC_NONE                    65535

/* About box */
#define IDC_SUPPORT                 1003
/* All control ids lie between 1000 and 1052 and no value is used twice across the groups; 1042,
   1044 and 1046 are unused. */
#define IDC_CONTACT                 1005
#define IDC_MAKER                   1009
#define IDC_VERSION                 1032

/* Password entry (Login) */
#define IDC_LOGIN_PASSWORD          1011
#define IDC_SAME_PASSWORD           1049

/* Communication parameters */
#define IDC_ADDRESS                 1000
/* The number order of these ids does not follow their grouping, so new controls need a free value
   checked against every group. */
#define IDC_BAUDRATE                1001
#define IDC_DATABITS                1002
#define IDC_FIXED_PARAMS            1004
#define IDC_PARITY                  1010
#define IDC_PORT                    1016
#define IDC_STARTBIT                1018
#define IDC_STOPBIT                 1019
#define IDC_ADDRESS_LABEL           1020
#define IDC_BAUDRATE_LABEL          1021
#define IDC_TRANSMIT_ADDRESS        1023
#define IDC_PORT_LABEL              1028
#define IDC_DIRECTION_ICON          1048
#define IDC_IPADDRESS_LABEL         1050
#define IDC_PROTOCOL                1051
#define IDC_PROTOCOL_LABEL          1052

/* Password settings */
#define IDC_PASSWORD_DATA           1006
#define IDC_PASSWORD_USAGE          1007
#define IDC_PASSWORD_MODE           1008
#define IDC_PASSWORD                1012
#define IDC_PASSWORD_CONFIRM        1013
#define IDC_NO_PASSWORD             1014
#define IDC_USE_PASSWORD            1015
#define IDC_ATTEMPTS                1017
#define IDC_PASSWORD_MODE_LABEL     1022
#define IDC_PASSWORD_LABEL          1024
#define IDC_CONFIRM_LABEL           1026
#define IDC_ATTEMPTS_LABEL          1030

/* Info form */
#define IDC_INFO_GROUP              1025
/* The file column (1036 to 1038) and the device column (1039 to 1041) list the hardware code, the
   software code and the operating version in the same order. */
#define IDC_FILE_HEADER             1027
#define IDC_DEVICE_HEADER           1029
#define IDC_INFO_RULE               1031
#define IDC_HWCODE_LABEL            1033
#define IDC_SWCODE_LABEL            1034
#define IDC_OPVERSION_LABEL         1035
#define IDC_FILE_HWCODE             1036
#define IDC_FILE_SWCODE             1037
#define IDC_FILE_OPVERSION          1038
#define IDC_DEVICE_HWCODE           1039
#define IDC_DEVICE_SWCODE           1040
#define IDC_DEVICE_OPVERSION        1041
#define IDC_PASSWORD_STATE_LABEL    1043
#define IDC_FILE_PASSWORD           1045
#define IDC_DEVICE_PASSWORD         1047

/* Commands of the program (their strings hold prompt "\n" tool tip) */
#define ID_EXTRAS_LANGUAGE          32771
/* Command ids sit in the 32771 to 32801 range, apart from the standard commands at 57600 and up. */
#define ID_DOWNLOAD                 32773
#define ID_UPLOAD                   32774
#define ID_INFO                     32793
#define ID_NEXT_LANGUAGE            32801

/* Standard commands */
#define ID_FILE_NEW                 57600
#define ID_FILE_OPEN                57601
#define ID_FILE_SAVE                57603
#define ID_FILE_SAVE_AS             57604
#define ID_FILE_SEND_MAIL           57612
/* The recent-file commands run from 57616 to 57631 inclusive, which is 16 entries. */
#define ID_FILE_MRU_FIRST           57616
#define ID_FILE_MRU_LAST            57631
#define ID_APP_ABOUT                57664
#define ID_APP_EXIT                 57665
#define ID_HELP_INDEX               57666
#define ID_VIEW_TOOLBAR             59392
#define ID_VIEW_STATUS_BAR          59393

/* Status bar panes */
#define ID_PANE_MESSAGE             0
/* Has the same value as IDS_PROGRESS_PANE, 62337. */
#define ID_INDICATOR_PROGRESS       62337

/* Strings */
#define IDS_LANG_GERMAN             32775
/* German, English and French take the consecutive ids 32775 to 32777. */
#define IDS_LANG_ENGLISH            32776
#define IDS_LANG_FRENCH             32777
#define IDS_APP_TITLE               57344
#define IDS_IDLE_MESSAGE            57345
/* The baud strings are not in rate order: 19200 comes first, then 2400, 4800 and 9600. */
#define IDS_BAUD_19200              62212
#define IDS_BAUD_2400               62213
#define IDS_BAUD_4800               62214
#define IDS_BAUD_9600               62215
#define IDS_PORT_NOT_AVAILABLE      62218
#define IDS_PROTOCOL_ISO1745        62219
#define IDS_PROTOCOL_MODBUS         62220
#define IDS_DEVICE_MISMATCH         62241
#define IDS_COMM_ERROR              62242
#define IDS_NO_CONNECTION           62243
#define IDS_CAPTION_DOWNLOAD        62331
/* The port strings are not one run: COM1 to COM4 are 62332 to 62335, SIM is 62336 and COM5 to COM8
   are 62344 to 62347, so no single offset from IDS_PORT_COM1 reaches them all. */
#define IDS_PORT_COM1               62332
#define IDS_PORT_COM2               62333
#define IDS_PORT_COM3               62334
#define IDS_PORT_COM4               62335
#define IDS_PORT_SIM                62336
#define IDS_PROGRESS_PANE           62337
#define IDS_WRONG_PASSWORD          62342
#define IDS_TOO_MANY_ATTEMPTS       62343
#define IDS_PORT_COM5               62344
#define IDS_PORT_COM6               62345
#define IDS_PORT_COM7               62346
#define IDS_PORT_COM8               62347
#define IDS_CAPTION_UPLOAD          62348
#define IDS_ALREADY_OPEN            62349
#define IDS_YES                     62350
#define IDS_NO                      62351
#define IDS_DOWNLOAD_OK             62352
/* CUploadCommand::Run shows this through ShowSuccess after a completed upload, unless
   OnProjectTaken returns false. */
#define IDS_UPLOAD_OK               62353
#define IDS_CAPTION_INFO            62354
#define IDS_STATUS_UPLOAD_INFO      62355
/* The three upload status strings are consecutive, from 62355 for the info to 62357 for the
   parameters. */
#define IDS_STATUS_UPLOAD_STRUCTURE 62356
#define IDS_STATUS_UPLOAD_PARAMETER 62357
#define IDS_STATUS_DOWNLOAD         62358
#define IDS_PORT_PROFIBUS1          62359
#define IDS_PORT_PROFIBUS2          62360
#define IDS_PORT_PROFIBUS3          62361
#define IDS_PORT_PROFIBUS4          62362
#define IDS_PASSWORD_MISMATCH       62363
#define IDS_YES_EQUALITY            62364

/* Standard strings of the file and dialog commands */
#define IDS_OPEN_TITLE              61440
#define IDS_SAVE_AS_TITLE           61441
/* The project file functions return these for read or write failures that are not format problems,
   std::bad_alloc included. */
#define IDS_FAILED_TO_OPEN_DOC      61697
#define IDS_FAILED_TO_SAVE_DOC      61698
#define IDS_ASK_TO_SAVE             61699
#define IDS_ENTER_INTEGER           61712
#define IDS_ENTER_INTEGER_RANGE     61714
/* Returned for a cut file, a foreign signature, bad index, class or schema, an oversized file, and
   a file whose first bytes MayBeProjectFile refuses. */
#define IDS_INVALID_FORMAT          61728
#define IDS_MAIL_LOAD_FAILED        61840
#define IDS_MAIL_INVALID            61841
#define IDS_MAIL_SEND_FAILED        61842
/* File error texts: IDS_FILE_ERROR_BASE + cause, causes 1 (generic) to 14
   (end of file) */
#define IDS_FILE_ERROR_BASE         61856
/* Example: cause 2 gives 61856 + 2 = 61858, IDS_FILE_NOT_FOUND. */
#define IDS_FILE_GENERIC            61857
#define IDS_FILE_NOT_FOUND          61858
#define IDS_FILE_BAD_PATH           61859
#define IDS_FILE_TOO_MANY_OPEN      61860
#define IDS_FILE_ACCESS_DENIED      61861
#define IDS_FILE_INVALID_FILE       61862
#define IDS_FILE_REMOVE_CURRENT     61863
#define IDS_FILE_DIRECTORY_FULL     61864
#define IDS_FILE_BAD_SEEK           61865
#define IDS_FILE_HARD_IO            61866
#define IDS_FILE_SHARING            61867
#define IDS_FILE_LOCKING            61868
#define IDS_FILE_DISK_FULL          61869
/* Cause 14 gives 61856 + 14 = 61870, the last of the file error texts. */
#define IDS_FILE_END_OF_FILE        61870

/* Named data tables (type "User") */
#define QT40_OPVERCMP_SIZE          8192
/* The 8192 type and version pairs times a 10-byte record match OpVerInf.bin. */
#define QT40_OPVERINF_SIZE          81920

#endif
