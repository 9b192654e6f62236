;; Object definitions of the carpet-value envelope tool, which runs on the fact
;; (tool-is cv-envelope). This version defines none yet.
