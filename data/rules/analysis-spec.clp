;; Rules of the analysis specifications. This version defines none yet.
