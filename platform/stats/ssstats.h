// The statistics routines behind the spreadsheet's statistics add-in, over GSL.
#pragma once

// The bivariate standard normal distribution function: the probability that X < h
// and Y < k for standard normal X and Y of correlation rho (-1 to 1), to double
// precision.
double ssBivariateNormal(double h, double k, double rho);
