/*
 * Defines WpHyphen alone, starting with the linked library's own two functions.
 */
#include "wplingu.h"

#include "lingu.h"

WpHyphenHooks WpHyphen = {pub_sahypref, pub_sahyspcl};
