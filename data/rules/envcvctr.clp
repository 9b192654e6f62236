;; Rules of the carpet-value envelope tool, started by the fact
;; (tool-is cv-envelope). This version defines none yet.
