;; Rules of the failure and design envelope tool, started by the fact
;; (tool-is fd-envelope). This version defines none yet.
