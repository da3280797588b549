Plain A‚BC€ end
     Five          ten more
Note here¯FN note line
The note.
