plain = Juste du texte
