// Opening insets in their applications: the object's data or the linked file
// handed to the application's task through "WP_RUN_MACRO$" with a window title,
// the object's working file recorded, and the host's file notices (written,
// opened, closed) bringing the result back and keeping the in-use mark.
#pragma once

#include <string>

#include "wpdoc.h"

// File notices of the host.
enum { WP_FILE_WRITTEN = 4, WP_FILE_CLOSED = 6, WP_FILE_OPENED = 18 };

// Each answers 0 or a code; the started task's id (or -1) goes to *task.
int WpOpenInset(WPX* wp, int bead, int* task);
int WpOpenNamedLocalObject(WPX* wp, const char* name, int* task);
int WpOpenLocalObject(WPX* wp, int object, int fieldStart, int* task);
int WpCallAppMacro(WPX* wp, int fieldStart, int* task);
int WpChooseDefaultAppMacro(WPX* wp, const char* file, const char* parent, const char* title, int docType,
                            int appType, const char* cvt, bool flag, int* task);
int WpLaunchInsetMacro(WPX* wp, const char* macro, const char* file, const char* parent, const char* title,
                       int docType, int appType, bool flag, int* task);
// "<parent base name>-><object name>".
std::string WpTitleForObjectAppWindow(WPX* wp, const char* objectName);

// The host's notice about a file; one undo group "Update Inset" merged with the
// one before.
void WpSignalInsetFromFilename(WPX* wp, const char* file, int signal);
// Objects kept in step with their working files.
bool WpObjectNeedsUpdate(WPX* wp, int object);
int WpUpdateObject(WPX* wp, int object);

// The file a new object of the application type starts from (the host macro
// "new_inset_filename@" with the application id), when it exists and can be read.
std::string WpTemplateForObject(WPX* wp, int appType);
// The boolean of the host macro "READ_VERSION_CHECK$" on the path; false when the
// call fails.
bool WpFileReadVersionCheck(WPX* wp, const char* path);

// New objects and the local_inset fields that show them, each one undo group;
// those opened at once answer the open's status and the task in *task (and, when
// asked, the new field's bead index in *field).
int WpInsertLocalInset(WPX* wp, int appType, int docType, const char* cvt, const char* app, bool picture,
                       bool inFrame, int* task, int* field = nullptr);
int WpInsertLocalGraphics(WPX* wp, const char* app, bool inFrame, int* task, int* field = nullptr);
int WpInsertLocalSpreadsheet(WPX* wp, const char* app, int* task, int* field = nullptr);
int WpInsertLocalQuery(WPX* wp, const char* app, int* task);
int WpInsertLocalMacro(WPX* wp, const char* app, int* task);
int WpInsertLocalEquation(WPX* wp, const char* app, int* task);
int WpInsertLocalAudio(WPX* wp, const char* soundFile, const char* comment, bool noIcon, const char* iconFile,
                       const char* app);

// Refreshes the link or object at a named mark (the action list's item): a link
// whose file changed is read again ("Update Link"), an object whose working file
// changed takes its data from it ("Update Object").
void WpUpdateInsetFromMarkName(WPX* wp, const char* mark);
// Every cell shaded with the object's picture is laid out and drawn again; one
// undo group "Update Shading".
void WpObjectChanged(WPX* wp, const char* name);
// A graphics object from a graphics value (written as text by the host macro
// "WP_GFX_WRITE_GR_BUFFER$") and its picture field; 0 or the macro's status.
int WpInsertLocalGraphicsFromGrPtr(WPX* wp, KelData graphics, const char* app, bool inFrame);
