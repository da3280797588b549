// The catalogue codes of field failures, which the evaluators and the readers of
// link names report.
#pragma once

enum { WP_FLD_ERR_KIND = 19456, WP_FLD_ERR_MISSING = 19461, WP_FLD_ERR_CANNOT = 19463,
       WP_FLD_ERR_GLOSSARY = 19464, WP_FLD_ERR_VAR_KIND = 19470, WP_FLD_ERR_XREF = 19471,
       WP_FLD_ERR_OPTION = 19472, WP_FLD_ERR_NO_REF = 19473, WP_FLD_ERR_VALUE = 19474,
       WP_FLD_ERR_FORBIDDEN = 19489 };
