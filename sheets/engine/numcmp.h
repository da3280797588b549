// Tolerant comparison of numbers (equal when they differ by at most a 1e-15 part of
// each) and case-blind comparison of a text prefix, shared by the evaluator, array
// arithmetic and the lookups.
#pragma once

int dbl_equal(double a, double b);
int dbl_grtr(double a, double b);
int dbl_less(double a, double b);
int Astrncmp(const char* a, const char* b, int n);
