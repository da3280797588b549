..HEAD  CPage ##
Tab	here bold font2
joined line

Caf‚ ›5 naveAfterhyphen
ignored