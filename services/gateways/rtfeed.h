// The callbacks every feed of the real-time engine defines, under these fixed names;
// an engine program is the engine library linked with exactly one feed. The order in
// which they come in an engine's life: RtParseConfig for each line of CONFIG; RtInit
// at each OPEN_CHANNEL; RtResolveField while a registration or publish is read; per
// flush RtSubscribeRecord and RtRequestField for new registrations; RtInsertData for
// publishes; RtUnrequestRecord when a record's last registration goes;
// RtChannelXoffed on every change of the data channel's hold state; RtUninit at
// shutdown.
#pragma once

#include "rtengine.h"

// The data channel was opened. The result: a descriptor above 0 that the engine
// watches and serves with RtReadData; -2 to have RtMainLoop called; any other value
// means no feed descriptor (-9999: the feed failed).
int RtInit();
// The engine shuts down: release the feed's resources.
void RtUninit();
// One non-comment configuration line, known to the engine or not.
void RtParseConfig(const char* key, const char* value);
// The feed's own select loop, called while RtInit's result is -2. Each turn sets up
// with RtSetUpFds, serves the client with RtHandleFds and ends the program when that
// returns 1 or 2. Never returns.
[[noreturn]] void RtMainLoop(int argc, char** argv);
// The feed descriptor is readable; 1 stops the engine.
int RtReadData();
// A newly registered record, at the next flush: the feed handle to keep for it
// (freed with free() when the record goes).
void* RtSubscribeRecord(WatchRecord* record, void* handle, const char* service, const char* recordName);
// A newly registered field (every field while subscribeAll is on).
void RtRequestField(WatchRecord* record, const char* service, const char* recordName, int fid);
// The record's last registration went: the handle that replaces the stored one.
void* RtUnrequestRecord(WatchRecord* record, void* handle, const char* service, const char* recordName);
// A field name: its number, or BAD_FID.
int RtResolveField(const char* name, const char* recordName, const char* service);
// A publish: the insert tag, -1 when refused.
int RtInsertData(const char* service, const char* recordName, int count, RtDatum* items);
// The data channel became held back (1) or free again (0).
void RtChannelXoffed(int socket, int held);
// SQL_REGISTER, before the registration: the service and its query description.
void RtPreregister(const char* service, KelData queryDescription);
// The feed's name and library for the CONFIG reply (null is sent as "").
const char* RtClientName();
const char* RtClientLib();
// A constant of the feed, the real of the CONFIG reply.
double bufbrk();
