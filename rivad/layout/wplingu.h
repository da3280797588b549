// The linguistic library's calls the line fitter and the spelling check make, through
// two tables: programs without a host keep the library's own functions in them; the
// Dedir module puts its lazy imports there, which load the library (host module 11)
// on first use. The hyphenation table is the layout's, the tokenizer's the spelling
// check's, so that a program that links one pulls in nothing of the other.
#pragma once

struct SpTokenizer;

struct WpHyphenHooks {
  int (*pub_sahypref)(unsigned char point);
  int (*pub_sahyspcl)(unsigned char point);
};
extern WpHyphenHooks WpHyphen;

struct WpTokenHooks {
  SpTokenizer* (*pub_token)();
  int (*tokinit)(SpTokenizer* tokenizer, int mode);
};
extern WpTokenHooks WpTokens;
