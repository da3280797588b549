// Dialog pokes: an application tells the open dialogs and windows of a document that
// something changed (the selection, the zoom, a file written, the link history, ...)
// by a poke code and an optional value. A task registers each dialog or window that
// wants them as a listener under an owner, the document it belongs to (a task's
// instance, a shell widget: any address the application chooses), for all codes or
// a list of them. A poke of an owner reaches that owner's listeners; a poke with no
// owner reaches every task's listeners. Each listener runs in its own task's context.
// A task's listeners go when the task ends.
#pragma once

#include <vector>

#include "kvvalue.h"

// code: the poke; data: its value, null for none, borrowed for the call.
using TmPokeHandler = void (*)(int code, KelData data, void* arg);

// Adds a listener of the task (0: the running task); codes empty: every code. The
// listener's number, never 0.
int TmAddPokeListener(const void* owner, int task, const std::vector<int>& codes, TmPokeHandler handler, void* arg);
// Removes a listener (it may be the one running); an unknown number is ignored.
void TmRemovePokeListener(int id);
// Whether a poke of the code would reach a listener of the owner.
int TmHavePokeListeners(const void* owner, int code);
// Pokes the owner's listeners (owner null: every task's) with a text value (null:
// none) or any value; the number of listeners reached.
int TmPokeDialogs(const void* owner, int code, const char* text);
int TmPokeDialogsWithData(const void* owner, int code, KelData data);

// Tool bars: a window's tool bar (its buttons' pressed and greyed states) follows the
// document it shows. A task adds a refresh of its tool bar under the owner; a
// refresh of the owner runs each in its task's context; they go with the task.
using TmToolBarRefresh = void (*)(const void* owner, void* arg);
int TmAddToolBar(const void* owner, int task, TmToolBarRefresh refresh, void* arg);
void TmRemoveToolBar(int id);
// Refreshes the owner's tool bars (null: every task's); the number refreshed.
int TmUpdateToolBar(const void* owner);
