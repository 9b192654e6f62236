;; Templates of the laminate design tools. This version defines none yet.
