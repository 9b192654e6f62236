;; Functions of the data filter interface (the filters of the case browser and
;; of the XML export), defined by rules. This version defines none yet.
