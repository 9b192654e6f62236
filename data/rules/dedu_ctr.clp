;; Control rules of the laminate design and sensitivity tools: the start facts
;; and the order of their phases. This version defines none yet.
