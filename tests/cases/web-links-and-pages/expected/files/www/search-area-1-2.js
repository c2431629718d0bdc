addIndex("area-1-2.html",0,"R&D.DOC\x01MüLLER.TXT\x01PLAIN.ZIP","about 2|and 0|ascii 1|beyond 1|development 0|it 2|letter 1|nothing 2|odd 2|research 0");
