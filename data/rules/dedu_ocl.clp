;; Object classes of the laminate design and sensitivity tools.
;;
;; Start-up loads this file first of the general rule files: a rule-file folder
;; without it is not a Korvan rule-file folder. This version defines none yet.
