%!PS-Adobe-3.0
%%Creator: kvhost
%%Title: 
%%Pages: 0
%%DocumentNeededResources:
%%EndComments
%%BeginProlog
/M {moveto} bind def /L {lineto} bind def
/KvEncoding ISOLatin1Encoding 256 array copy dup 39 /quotesingle put dup 45 /hyphen put dup 96 /grave put def
/KvLatin { findfont dup length dict begin { 1 index /FID ne { def } { pop pop } ifelse } forall /Encoding KvEncoding def currentdict end definefont pop } bind def
%%EndProlog
%%BeginSetup
%%EndSetup
%%Trailer
%%EOF
