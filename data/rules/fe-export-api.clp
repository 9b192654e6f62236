;; Functions of the FE export interface, defined by rules. This version defines
;; none yet.
