;; Object definitions of the failure and design envelope tool, which runs on
;; the fact (tool-is fd-envelope). This version defines none yet.
