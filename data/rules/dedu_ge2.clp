;; General rules of the laminate sensitivity tools. This version defines none
;; yet.
