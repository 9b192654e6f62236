;; Laminate design tools, common file 9 of 15: the thickness attributes.
;;
;; Method: the laminate thickness h and the mass per area m_A are the
;; laminate's own values.
