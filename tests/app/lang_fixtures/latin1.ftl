plain = Café crème
