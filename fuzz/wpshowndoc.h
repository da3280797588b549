// The small shown document of the remote-client fuzz targets: a Courier letter page
// holding the given flow records, laid out and shown to a remote client.
#pragma once

#include <cstdlib>
#include <string>

#include "dsmain.h"
#include "fmmain.h"
#include "wpapp.h"
#include "wpread.h"

inline WPX* WpFuzzShownDocument(const std::string& flow) {
  WPX* w = WpAllocGlobalStuct(0, 0);
  WpReadInfo info;
  const std::string text =
      "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n<style \"Normal\" face:\"Courier\" "
      "size:12 >\n<end_styles>\n<start_flow>\n" +
      flow +
      "<section pageWidth:8500 pageHeight:11000 leftMargin:1000 rightMargin:1000 topMargin:1000 "
      "bottomMargin:1000>\n<end_flow>\n<end_document>\n*END RIVAD\n";
  if (WpReadDocBuffer(w, &info, text.c_str()) != 0) std::abort();
  w->remoteClient = true;
  DsInitWpInstance(w, 0, 0, 8500, 11000);
  FmInit(w);
  FmFormatDoc(w);
  return w;
}
