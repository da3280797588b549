// Installs the print preview's operations for the macro built-ins.
#pragma once

void ssUsePrintPreview();
